-- Trigger colliders as scripts reach them: fields, the layer matrix, and contacts heard by a
-- LuaBehaviour-free frame (read back through the colliders' state).
local cases = {}

function cases.colliders_take_their_fields()
  local node = Node.New("Crate")
  local box = node:AddComponent("BoxCollider")
  box.size = Vector3.New(2, 4, 2)
  box.center = Vector3.New(0, 2, 0)
  box.isTrigger = true
  expect_eq(box.size.y, 4)
  expect(box.isTrigger and box.enabled)
  expect_eq(box.boundsMax.y, 4)
  expect_eq(box.attachedRigidbody, nil)
  local body = node:AddComponent("Rigidbody")
  expect(not body.useGravity, "no gravity by default")
  body.isKinematic = true
  expect(box.attachedRigidbody == body)
  expect(node:GetComponent("Collider") == box, "found by its base class")

  local pill = Node.New("Pill"):AddComponent("CapsuleCollider")
  expect_eq(pill.direction, 1)
  pill.direction = 2
  pill.height = 3
  expect_eq(pill.boundsMax.z, 1.5)
  expect_error("direction", function() pill.direction = 5 end)
  expect_eq(Node.New("Ball"):AddComponent("SphereCollider").radius, 0.5)
end

function cases.the_layer_matrix()
  expect(not Physics.GetIgnoreLayerCollision(3, 4))
  Physics.IgnoreLayerCollision(3, 4)
  expect(Physics.GetIgnoreLayerCollision(4, 3))
  Physics.IgnoreLayerCollision(4, 3, false)
  expect(not Physics.GetIgnoreLayerCollision(3, 4))
end

return cases
