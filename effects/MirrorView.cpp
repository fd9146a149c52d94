/*
 * Fits a camera to a rectangular plane as if the plane were a window seen from the camera's
 * position. SetMatrix takes three corners of the plane, builds an off-centre projection through
 * them and a matching world-to-camera matrix, and can also aim the node at the window. Start runs
 * it once, so after the eye or the plane moves it must run again for the picture to fit.
 */
#include "effects/MirrorView.h"

#include <cmath>

#include "engine/math/Vector.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

void MirrorView::Start() {
    mirrorCamera = GetComponent<engine::Camera>();
    SetMatrix();
}

void MirrorView::SetMatrix() {
    engine::Node* plane = mirrorPlane.Get();
    engine::Camera* camera = mirrorCamera.Get();
    if (plane == nullptr || camera == nullptr) {
        return;
    }
    const engine::Transform* window = plane->transform();
    // Three corners of a plane 10 units wide in its own x and z: lower left, lower right and upper
    // left. The node's transform supplies the real size and tilt.
    glm::vec3 pa = window->TransformPoint(glm::vec3(-5.0f, 0.0f, -5.0f));
    glm::vec3 pb = window->TransformPoint(glm::vec3(5.0f, 0.0f, -5.0f));
    glm::vec3 pc = window->TransformPoint(glm::vec3(-5.0f, 0.0f, 5.0f));
    const glm::vec3 pe = transform()->position();
    float n = camera->nearClipPlane();
    const float f = camera->farClipPlane();

    glm::vec3 va = pa - pe;
    glm::vec3 vb = pb - pe;
    glm::vec3 vc = pc - pe;
    glm::vec3 vr = pb - pa;
    glm::vec3 vu = pc - pa;
    // Seen from behind, the rectangle is taken upside down so that its normal faces the eye.
    if (glm::dot(-engine::Cross(va, vc), vb) < 0.0f) {
        // Must come before vr is normalized, since pc + vr needs the full edge to reach the
        // opposite corner. The old lower left becomes the upper left.
        vu = -vu;
        const glm::vec3 bottomLeft = pc;
        pb = pc + vr;
        pc = pa;
        pa = bottomLeft;
        va = pa - pe;
        vb = pb - pe;
        vc = pc - pe;
    }
    vr = engine::Normalize(vr);
    vu = engine::Normalize(vu);
    const glm::vec3 vn = engine::Normalize(-engine::Cross(vr, vu));

    // The distance from the eye to the plane, measured along the normal.
    const float d = -glm::dot(va, vn);
    if (!(std::fabs(d) > 0.00001f)) {
        return;  // the eye is in the plane: keep the matrices the camera has
    }
    if (setNearClipPlane) {
        // Puts the near plane at the window itself, shifted by the offset: d = 3 with an offset of
        // -0.1 gives 2.9. The edges below must use this new n.
        n = nearClipDistanceOffset + d;
        camera->SetNearClipPlane(n);
    }
    // Scales the window's edges back to the near plane by similar triangles. An edge 5 units to
    // the left, seen from 10 away with n = 0.1, lands at -0.05.
    const float l = glm::dot(vr, va) * n / d;
    const float r = glm::dot(vr, vb) * n / d;
    const float b = glm::dot(vu, va) * n / d;
    const float t = glm::dot(vu, vc) * n / d;

    // Rows as written; glm stores columns, so m[column][row].
    glm::mat4 projection(0.0f);
    projection[0][0] = 2.0f * n / (r - l);
    // These two terms are zero when the eye is centred on the window; otherwise they skew the view
    // towards it.
    projection[2][0] = (r + l) / (r - l);
    projection[1][1] = 2.0f * n / (t - b);
    projection[2][1] = (t + b) / (t - b);
    projection[2][2] = (f + n) / (n - f);
    projection[3][2] = 2.0f * f * n / (n - f);
    projection[2][3] = -1.0f;
    camera->SetProjectionMatrix(projection);

    glm::mat4 rotation(1.0f);
    for (int column = 0; column < 3; ++column) {
        // The window's axes become the rows, so right, up and the normal map to x, y and z. The
        // normal faces the eye, hence the view runs along negative z, as the -1 in the projection
        // expects.
        rotation[column][0] = vr[column];
        rotation[column][1] = vu[column];
        rotation[column][2] = vn[column];
    }
    glm::mat4 translation(1.0f);
    translation[3] = glm::vec4(-pe, 1.0f);
    // The translation applies first, bringing the eye to the origin before the axes are turned.
    camera->SetWorldToCameraMatrix(rotation * translation);

    if (estimateViewFrustum) {
        // pb and pc are opposite corners, so their midpoint is the window's centre. The matrices
        // above use only the node's position, so turning it does not invalidate them.
        transform()->LookAt((pb + pc) * 0.5f, vu);
        const float extent = glm::length(pb - pa) + glm::length(pc - pa);
        // Edges of 10 and 10 with the nearest corner taken as pa, 20 away, give atan(20 / 20) = 45
        // degrees. An aspect of 0.5 then raises this to 90.
        const float angle = std::atan(extent / glm::length(va)) * kDegreesPerRadian;
        const float aspect = camera->aspect();
        camera->SetFieldOfView(aspect >= 1.0f ? angle : angle / aspect);
    }
}
