---@meta
-- Generated from the binding registration; do not edit by hand (see docs/lua-api.md).
-- Add this file's directory to your Lua language server's workspace library.

---@class Node
---@field name string
---@field tag string
---@field layer integer
---@field activeSelf boolean (read-only)
---@field activeInHierarchy boolean (read-only)
---@field transform Transform (read-only)
Node = {}

---@param arg1? string
---@return Node
function Node.New(arg1) end

---@param arg1 string
---@return Node
function Node.Find(arg1) end

---@param arg1 string
---@return Node
function Node.FindWithTag(arg1) end

---@param arg1 string
---@return Node[]
function Node.FindGameObjectsWithTag(arg1) end

---@param arg1 Object
---@param arg2? Transform
---@param arg3? boolean
---@return Object
---@overload fun(arg1: Object, arg2: Vector3, arg3: Quaternion, arg4?: Transform): Object
function Node.Instantiate(arg1, arg2, arg3) end

---@param arg1 Object
---@param arg2? number
function Node.Destroy(arg1, arg2) end

---@param arg1 Object
function Node.DestroyImmediate(arg1) end

---@param arg1 Object
function Node.DontDestroyOnLoad(arg1) end

---@param arg1 boolean
function Node:SetActive(arg1) end

---@param arg1 string
---@return boolean
function Node:CompareTag(arg1) end

---@param arg1 string
---@return Component
function Node:AddComponent(arg1) end

---@param arg1 string
---@return Component
function Node:GetComponent(arg1) end

---@param arg1 string
---@return Component[]
function Node:GetComponents(arg1) end

---@param arg1 string
---@param arg2? boolean
---@return Component
function Node:GetComponentInChildren(arg1, arg2) end

---@param arg1 string
---@return Component
function Node:GetComponentInParent(arg1) end

---@param arg1 string
---@param arg2? string
---@return boolean
function Node:SendMessage(arg1, arg2) end

---@class Component
---@field node Node (read-only)
---@field transform Transform (read-only)
---@field name string (read-only)
---@field tag string (read-only)
---@field enabled boolean (read-only)
---@field isActiveAndEnabled boolean (read-only)
Component = {}

---@param arg1 string
---@return boolean
function Component:CompareTag(arg1) end

---@param arg1 string
---@return Component
function Component:GetComponent(arg1) end

---@param arg1 string
---@return Component[]
function Component:GetComponents(arg1) end

---@param arg1 string
---@param arg2? boolean
---@return Component
function Component:GetComponentInChildren(arg1, arg2) end

---@param arg1 string
---@return Component
function Component:GetComponentInParent(arg1) end

---@class Behaviour : Component
---@field enabled boolean
Behaviour = {}

---@class Space
---@field World Space (read-only)
---@field Self Space (read-only)
Space = {}

---@class Transform : Component
---@field localPosition Vector3
---@field localRotation Quaternion
---@field localScale Vector3
---@field localEulerAngles Vector3
---@field position Vector3
---@field rotation Quaternion
---@field eulerAngles Vector3
---@field lossyScale Vector3 (read-only)
---@field parent Transform
---@field childCount integer (read-only)
---@field forward Vector3
---@field right Vector3 (read-only)
---@field up Vector3 (read-only)
---@field hasChanged boolean
---@field root Transform (read-only)
Transform = {}

---@param arg1 Transform
---@param arg2? boolean
function Transform:SetParent(arg1, arg2) end

---@param arg1 string
---@return Transform
function Transform:Find(arg1) end

---@param arg1 integer
---@return Transform
function Transform:GetChild(arg1) end

---@param arg1 Transform
---@return boolean
function Transform:IsChildOf(arg1) end

function Transform:DetachChildren() end

---@return integer
function Transform:GetSiblingIndex() end

---@param arg1 integer
function Transform:SetSiblingIndex(arg1) end

function Transform:SetAsFirstSibling() end

function Transform:SetAsLastSibling() end

---@param arg1 Vector3
---@param arg2 Quaternion
function Transform:SetPositionAndRotation(arg1, arg2) end

---@param arg1 Vector3
---@return Vector3
function Transform:TransformPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Transform:InverseTransformPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Transform:TransformDirection(arg1) end

---@param arg1 Vector3
---@return Vector3
function Transform:InverseTransformDirection(arg1) end

---@param arg1 Vector3
---@return Vector3
function Transform:TransformVector(arg1) end

---@param arg1 Vector3
---@return Vector3
function Transform:InverseTransformVector(arg1) end

---@param arg1 Vector3
---@param arg2? Vector3
---@overload fun(self: Transform, arg1: Transform, arg2?: Vector3)
function Transform:LookAt(arg1, arg2) end

---@param arg1 Vector3
---@overload fun(self: Transform, arg1: Vector3, arg2: Space)
---@overload fun(self: Transform, arg1: Vector3, arg2: number)
---@overload fun(self: Transform, arg1: Vector3, arg2: number, arg3: Space)
function Transform:Rotate(arg1) end

---@param arg1 Vector3
---@param arg2 Vector3
---@param arg3 number
function Transform:RotateAround(arg1, arg2, arg3) end

---@param arg1 Vector3
---@param arg2? Space
function Transform:Translate(arg1, arg2) end

---@class RectTransform : Transform
---@field anchorMin Vector2
---@field anchorMax Vector2
---@field pivot Vector2
---@field sizeDelta Vector2
---@field anchoredPosition Vector2
---@field offsetMin Vector2
---@field offsetMax Vector2
---@field rect Rect (read-only)
RectTransform = {}

---@param arg1 integer
---@param arg2 number
function RectTransform:SetSizeWithCurrentAnchors(arg1, arg2) end

---@return Vector3[]
function RectTransform:GetWorldCorners() end

---@return Vector3[]
function RectTransform:GetLocalCorners() end

---@class Asset
---@field name string
---@field assetType string (read-only)
Asset = {}

---@class TextAsset : Asset
---@field text string (read-only)
---@field bytes string (read-only)
TextAsset = {}

---@class NodeTemplateAsset : Asset
NodeTemplateAsset = {}

---@class TextureFormat
---@field Alpha8 TextureFormat (read-only)
---@field RGB24 TextureFormat (read-only)
---@field RGBA32 TextureFormat (read-only)
---@field ARGB32 TextureFormat (read-only)
TextureFormat = {}

---@class TextureWrapMode
---@field Repeat TextureWrapMode (read-only)
---@field Clamp TextureWrapMode (read-only)
---@field Mirror TextureWrapMode (read-only)
---@field MirrorOnce TextureWrapMode (read-only)
TextureWrapMode = {}

---@class FilterMode
---@field Point FilterMode (read-only)
---@field Bilinear FilterMode (read-only)
---@field Trilinear FilterMode (read-only)
FilterMode = {}

---@class Texture2D : Asset
---@field width integer (read-only)
---@field height integer (read-only)
---@field format TextureFormat (read-only)
---@field wrapMode TextureWrapMode
---@field filterMode FilterMode
---@field anisoLevel integer
Texture2D = {}

---@param arg1 integer
---@param arg2 integer
---@param arg3? TextureFormat
---@param arg4? boolean
---@return Texture2D
function Texture2D.New(arg1, arg2, arg3, arg4) end

---@param arg1 integer
---@param arg2 integer
---@return Color
function Texture2D:GetPixel(arg1, arg2) end

---@param arg1 integer
---@param arg2 integer
---@param arg3 Color
function Texture2D:SetPixel(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@return Color
function Texture2D:GetPixelBilinear(arg1, arg2) end

---@return Color[]
function Texture2D:GetPixels() end

---@param arg1 Color[]
function Texture2D:SetPixels(arg1) end

---@param arg1? boolean
---@param arg2? boolean
function Texture2D:Apply(arg1, arg2) end

---@param arg1 integer
---@param arg2 integer
---@return boolean
function Texture2D:Reinitialize(arg1, arg2) end

---@param arg1 integer
---@param arg2 integer
---@return boolean
function Texture2D:Resize(arg1, arg2) end

---@param arg1 string
---@return boolean
function Texture2D:LoadImage(arg1) end

---@return string
function Texture2D:EncodeToPNG() end

---@param arg1 any
---@param arg2 integer
---@param arg3 integer
---@param arg4? boolean
---@return boolean
function Texture2D:ReadPixels(arg1, arg2, arg3, arg4) end

---@class Sprite : Asset
---@field texture Texture2D (read-only)
---@field rect any (read-only)
---@field textureRect any (read-only)
---@field pivot Vector2 (read-only)
---@field pixelsPerUnit number (read-only)
---@field border Vector4 (read-only)
---@field size Vector2 (read-only)
Sprite = {}

---@param arg1 Texture2D
---@param arg2 any
---@param arg3 Vector2
---@param arg4? number
---@param arg5? Vector4
---@return Sprite
function Sprite.Create(arg1, arg2, arg3, arg4, arg5) end

---@class AsyncOperation
---@field isDone boolean (read-only)
---@field progress number (read-only)
---@field error string (read-only)
AsyncOperation = {}

---@return boolean
function AsyncOperation:IsDone() end

---@class AssetBundleCreateRequest : AsyncOperation
---@field assetBundle AssetBundle (read-only)
AssetBundleCreateRequest = {}

---@class AssetBundleRequest : AsyncOperation
---@field asset Asset (read-only)
---@field allAssets Asset[] (read-only)
AssetBundleRequest = {}

---@class AssetBundle
---@field name string (read-only)
---@field isStreamedSceneAssetBundle boolean (read-only)
AssetBundle = {}

---@param arg1 string
---@return AssetBundle
function AssetBundle.LoadFromFile(arg1) end

---@param arg1 string
---@return AssetBundle
function AssetBundle.LoadFromMemory(arg1) end

---@param arg1 string
---@return AssetBundleCreateRequest
function AssetBundle.LoadFromFileAsync(arg1) end

---@param arg1 string
---@return AssetBundleCreateRequest
function AssetBundle.LoadFromMemoryAsync(arg1) end

---@return AssetBundle[]
function AssetBundle.GetAllLoadedAssetBundles() end

---@param arg1 boolean
function AssetBundle.UnloadAllAssetBundles(arg1) end

---@param arg1 string
---@return boolean
function AssetBundle:Contains(arg1) end

---@return string[]
function AssetBundle:GetAllAssetNames() end

---@return string[]
function AssetBundle:GetAllScenePaths() end

---@param arg1 string
---@param arg2? string
---@return Asset
function AssetBundle:LoadAsset(arg1, arg2) end

---@param arg1 string
---@param arg2? string
---@return Asset[]
function AssetBundle:LoadAssetWithSubAssets(arg1, arg2) end

---@param arg1? string
---@return Asset[]
function AssetBundle:LoadAllAssets(arg1) end

---@param arg1 string
---@param arg2? string
---@return AssetBundleRequest
function AssetBundle:LoadAssetAsync(arg1, arg2) end

---@param arg1 string
---@param arg2? string
---@return AssetBundleRequest
function AssetBundle:LoadAssetWithSubAssetsAsync(arg1, arg2) end

---@param arg1? string
---@return AssetBundleRequest
function AssetBundle:LoadAllAssetsAsync(arg1) end

---@param arg1 boolean
function AssetBundle:Unload(arg1) end

---@class Resources
Resources = {}

---@param arg1 string
---@param arg2? string
---@return Asset
function Resources.Load(arg1, arg2) end

function Resources.UnloadAll() end

---@return AsyncOperation
function Resources.UnloadUnusedAssets() end

---@class Matrix4x4
---@field identity Matrix4x4 (read-only)
---@field inverse Matrix4x4 (read-only)
---@field transpose Matrix4x4 (read-only)
Matrix4x4 = {}

---@return Matrix4x4
function Matrix4x4.New() end

---@param arg1 Vector3
---@param arg2 Quaternion
---@param arg3 Vector3
---@return Matrix4x4
function Matrix4x4.TRS(arg1, arg2, arg3) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@return Matrix4x4
function Matrix4x4.Perspective(arg1, arg2, arg3, arg4) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@param arg5 number
---@param arg6 number
---@return Matrix4x4
function Matrix4x4.Ortho(arg1, arg2, arg3, arg4, arg5, arg6) end

---@param arg1 integer
---@param arg2 integer
---@return number
function Matrix4x4:Get(arg1, arg2) end

---@param arg1 integer
---@param arg2 integer
---@param arg3 number
function Matrix4x4:Set(arg1, arg2, arg3) end

---@param arg1 Matrix4x4
---@return Matrix4x4
function Matrix4x4:Multiply(arg1) end

---@param arg1 Vector3
---@return Vector3
function Matrix4x4:MultiplyPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Matrix4x4:MultiplyPoint3x4(arg1) end

---@param arg1 Vector3
---@return Vector3
function Matrix4x4:MultiplyVector(arg1) end

---@class RenderTexture : Asset
---@field width integer
---@field height integer
---@field depth integer
---@field isPowerOfTwo boolean (read-only)
---@field wrapMode TextureWrapMode
---@field filterMode FilterMode
---@field active RenderTexture
---@field temporaryCount integer (read-only)
RenderTexture = {}

---@param arg1 integer
---@param arg2 integer
---@param arg3? integer
---@return RenderTexture
function RenderTexture.New(arg1, arg2, arg3) end

---@return boolean
function RenderTexture:Create() end

function RenderTexture:Release() end

---@return boolean
function RenderTexture:IsCreated() end

---@param arg1 integer
---@param arg2 integer
---@param arg3? integer
---@return RenderTexture
function RenderTexture.GetTemporary(arg1, arg2, arg3) end

---@param arg1 RenderTexture
function RenderTexture.ReleaseTemporary(arg1) end

---@class Graphics
Graphics = {}

---@param arg1 Object
---@param arg2 RenderTexture
---@param arg3? Material
---@param arg4? integer
function Graphics.Blit(arg1, arg2, arg3, arg4) end

---@param arg1 RenderTexture
function Graphics.SetRenderTarget(arg1) end

---@class Ray
---@field origin Vector3
---@field direction Vector3
Ray = {}

---@param arg1 Vector3
---@param arg2 Vector3
---@return Ray
function Ray.New(arg1, arg2) end

---@param arg1 number
---@return Vector3
function Ray:GetPoint(arg1) end

---@class CameraClearFlags
---@field Skybox CameraClearFlags (read-only)
---@field SolidColor CameraClearFlags (read-only)
---@field Depth CameraClearFlags (read-only)
---@field Nothing CameraClearFlags (read-only)
CameraClearFlags = {}

---@class Camera : Behaviour
---@field clearFlags CameraClearFlags
---@field backgroundColor Color
---@field cullingMask integer
---@field orthographic boolean
---@field orthographicSize number
---@field fieldOfView number
---@field nearClipPlane number
---@field farClipPlane number
---@field rect Rect
---@field depth number
---@field aspect number
---@field pixelRect any
---@field pixelWidth integer (read-only)
---@field pixelHeight integer (read-only)
---@field targetTexture RenderTexture
---@field projectionMatrix Matrix4x4
---@field worldToCameraMatrix Matrix4x4
---@field cameraToWorldMatrix Matrix4x4 (read-only)
---@field main Camera (read-only)
---@field allCameras Camera[] (read-only)
---@field allCamerasCount integer (read-only)
Camera = {}

function Camera:Render() end

function Camera:ResetAspect() end

function Camera:ResetProjectionMatrix() end

function Camera:ResetWorldToCameraMatrix() end

---@param arg1 Vector3
---@return Vector3
function Camera:WorldToScreenPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Camera:ScreenToWorldPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Camera:WorldToViewportPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Camera:ViewportToWorldPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Camera:ScreenToViewportPoint(arg1) end

---@param arg1 Vector3
---@return Vector3
function Camera:ViewportToScreenPoint(arg1) end

---@param arg1 Vector3
---@return Ray
function Camera:ScreenPointToRay(arg1) end

---@param arg1 Vector3
---@return Ray
function Camera:ViewportPointToRay(arg1) end

---@class Shader
---@field name string (read-only)
---@field renderQueue integer (read-only)
---@field passCount integer (read-only)
---@field isSupported boolean (read-only)
Shader = {}

---@param arg1 string
---@return Shader
function Shader.Find(arg1) end

---@param arg1 string
---@return integer
function Shader.PropertyToID(arg1) end

---@param arg1 string
---@return boolean
function Shader:HasProperty(arg1) end

---@class Material : Asset
---@field shader Shader
---@field color Color
---@field mainTexture Object
---@field renderQueue integer
---@field passCount integer (read-only)
---@field shaderKeywords string[]
Material = {}

---@param arg1 Shader
---@return Material
---@overload fun(arg1: Material): Material
function Material.New(arg1) end

---@param arg1 string
---@return boolean
function Material:HasProperty(arg1) end

---@param arg1 string
---@param arg2 number
---@overload fun(self: Material, arg1: integer, arg2: number)
function Material:SetFloat(arg1, arg2) end

---@param arg1 string
---@return number
---@overload fun(self: Material, arg1: integer): number
function Material:GetFloat(arg1) end

---@param arg1 string
---@param arg2 integer
---@overload fun(self: Material, arg1: integer, arg2: integer)
function Material:SetInt(arg1, arg2) end

---@param arg1 string
---@return integer
---@overload fun(self: Material, arg1: integer): integer
function Material:GetInt(arg1) end

---@param arg1 string
---@param arg2 Color
---@overload fun(self: Material, arg1: integer, arg2: Color)
function Material:SetColor(arg1, arg2) end

---@param arg1 string
---@return Color
---@overload fun(self: Material, arg1: integer): Color
function Material:GetColor(arg1) end

---@param arg1 string
---@param arg2 Vector4
---@overload fun(self: Material, arg1: integer, arg2: Vector4)
function Material:SetVector(arg1, arg2) end

---@param arg1 string
---@return Vector4
---@overload fun(self: Material, arg1: integer): Vector4
function Material:GetVector(arg1) end

---@param arg1 string
---@param arg2 Object
---@overload fun(self: Material, arg1: integer, arg2: Object)
function Material:SetTexture(arg1, arg2) end

---@param arg1 string
---@return Object
---@overload fun(self: Material, arg1: integer): Object
function Material:GetTexture(arg1) end

---@param arg1 string
---@param arg2 Vector2
---@overload fun(self: Material, arg1: integer, arg2: Vector2)
function Material:SetTextureScale(arg1, arg2) end

---@param arg1 string
---@return Vector2
---@overload fun(self: Material, arg1: integer): Vector2
function Material:GetTextureScale(arg1) end

---@param arg1 string
---@param arg2 Vector2
---@overload fun(self: Material, arg1: integer, arg2: Vector2)
function Material:SetTextureOffset(arg1, arg2) end

---@param arg1 string
---@return Vector2
---@overload fun(self: Material, arg1: integer): Vector2
function Material:GetTextureOffset(arg1) end

---@param arg1 string
---@param arg2 Matrix4x4
---@overload fun(self: Material, arg1: integer, arg2: Matrix4x4)
function Material:SetMatrix(arg1, arg2) end

---@param arg1 string
---@return Matrix4x4
---@overload fun(self: Material, arg1: integer): Matrix4x4
function Material:GetMatrix(arg1) end

---@param arg1 string
function Material:EnableKeyword(arg1) end

---@param arg1 string
function Material:DisableKeyword(arg1) end

---@param arg1 string
---@return boolean
function Material:IsKeywordEnabled(arg1) end

---@class Renderer : Component
---@field enabled boolean
---@field sharedMaterials Material[]
---@field sharedMaterial Material
---@field material Material
---@field materials Material[]
---@field materialCount integer (read-only)
---@field lightmapIndex integer
---@field lightmapScaleOffset Vector4
Renderer = {}

---@class MeshRenderer : Renderer
MeshRenderer = {}

---@class SkinnedMeshRenderer : Renderer
---@field sharedMesh Mesh
---@field bones Transform[]
---@field rootBone Transform
SkinnedMeshRenderer = {}

---@class Projector : Behaviour
---@field nearClipPlane number
---@field farClipPlane number
---@field fieldOfView number
---@field aspectRatio number
---@field orthographic boolean
---@field orthographicSize number
---@field ignoreLayers integer
---@field material Material
Projector = {}

---@class Mesh : Asset
---@field vertexCount integer (read-only)
---@field subMeshCount integer
---@field vertices Vector3[]
---@field normals Vector3[]
---@field tangents Vector4[]
---@field uv Vector2[]
---@field uv2 Vector2[]
---@field colors Color[]
---@field triangles integer[]
Mesh = {}

---@return Mesh
function Mesh.New() end

---@param arg1 integer
---@return integer[]
function Mesh:GetTriangles(arg1) end

---@param arg1 integer[]
---@param arg2 integer
function Mesh:SetTriangles(arg1, arg2) end

function Mesh:RecalculateBounds() end

function Mesh:RecalculateNormals() end

---@param arg1? boolean
function Mesh:Clear(arg1) end

---@class MeshFilter : Component
---@field sharedMesh Mesh
---@field mesh Mesh
MeshFilter = {}

---@class AnimationClip : Asset
---@field length number (read-only)
---@field frameRate number (read-only)
---@field isLooping boolean (read-only)
AnimationClip = {}

---@class TextAnchor
---@field UpperLeft TextAnchor (read-only)
---@field UpperCenter TextAnchor (read-only)
---@field UpperRight TextAnchor (read-only)
---@field MiddleLeft TextAnchor (read-only)
---@field MiddleCenter TextAnchor (read-only)
---@field MiddleRight TextAnchor (read-only)
---@field LowerLeft TextAnchor (read-only)
---@field LowerCenter TextAnchor (read-only)
---@field LowerRight TextAnchor (read-only)
TextAnchor = {}

---@class HorizontalWrapMode
---@field Wrap HorizontalWrapMode (read-only)
---@field Overflow HorizontalWrapMode (read-only)
HorizontalWrapMode = {}

---@class VerticalWrapMode
---@field Truncate VerticalWrapMode (read-only)
---@field Overflow VerticalWrapMode (read-only)
VerticalWrapMode = {}

---@class FontStyle
---@field Normal FontStyle (read-only)
---@field Bold FontStyle (read-only)
---@field Italic FontStyle (read-only)
---@field BoldAndItalic FontStyle (read-only)
FontStyle = {}

---@class ImageType
---@field Simple ImageType (read-only)
---@field Sliced ImageType (read-only)
---@field Tiled ImageType (read-only)
---@field Filled ImageType (read-only)
ImageType = {}

---@class FillMethod
---@field Horizontal FillMethod (read-only)
---@field Vertical FillMethod (read-only)
---@field Radial90 FillMethod (read-only)
---@field Radial180 FillMethod (read-only)
---@field Radial360 FillMethod (read-only)
FillMethod = {}

---@class SelectableTransition
---@field None SelectableTransition (read-only)
---@field ColorTint SelectableTransition (read-only)
---@field SpriteSwap SelectableTransition (read-only)
---@field Animation SelectableTransition (read-only)
SelectableTransition = {}

---@class SliderDirection
---@field LeftToRight SliderDirection (read-only)
---@field RightToLeft SliderDirection (read-only)
---@field BottomToTop SliderDirection (read-only)
---@field TopToBottom SliderDirection (read-only)
SliderDirection = {}

---@class ToggleTransition
---@field None ToggleTransition (read-only)
---@field Fade ToggleTransition (read-only)
ToggleTransition = {}

---@class RenderMode
---@field ScreenSpaceOverlay RenderMode (read-only)
---@field ScreenSpaceCamera RenderMode (read-only)
---@field WorldSpace RenderMode (read-only)
RenderMode = {}

---@class UIBehaviour : Behaviour
UIBehaviour = {}

---@class Canvas : Behaviour
---@field renderMode RenderMode
---@field worldCamera Component
---@field planeDistance number
---@field sortingOrder integer
---@field overrideSorting boolean
---@field pixelPerfect boolean
---@field scaleFactor number
---@field referencePixelsPerUnit number
---@field isRootCanvas boolean (read-only)
---@field rootCanvas Canvas (read-only)
---@field pixelRect Rect (read-only)
Canvas = {}

function Canvas.ForceUpdateCanvases() end

---@class CanvasGroup : Behaviour
---@field alpha number
---@field interactable boolean
---@field blocksRaycasts boolean
---@field ignoreParentGroups boolean
CanvasGroup = {}

---@class Graphic : UIBehaviour
---@field color Color
---@field raycastTarget boolean
---@field material Material
---@field depth integer (read-only)
---@field mainTexture Object (read-only)
---@field canvas Canvas (read-only)
---@field rectTransform RectTransform (read-only)
Graphic = {}

function Graphic:SetNativeSize() end

function Graphic:SetAllDirty() end

function Graphic:SetVerticesDirty() end

function Graphic:SetLayoutDirty() end

function Graphic:SetMaterialDirty() end

---@param arg1 Color
---@param arg2 number
---@param arg3 boolean
---@param arg4 boolean
---@param arg5? boolean
function Graphic:CrossFadeColor(arg1, arg2, arg3, arg4, arg5) end

---@param arg1 number
---@param arg2 number
---@param arg3 boolean
function Graphic:CrossFadeAlpha(arg1, arg2, arg3) end

---@class MaskableGraphic : Graphic
---@field maskable boolean
MaskableGraphic = {}

---@class Text : MaskableGraphic
---@field text string
---@field font string
---@field fontSize integer
---@field fontStyle FontStyle
---@field lineSpacing number
---@field supportRichText boolean
---@field alignment TextAnchor
---@field horizontalOverflow HorizontalWrapMode
---@field verticalOverflow VerticalWrapMode
---@field resizeTextForBestFit boolean
---@field resizeTextMinSize integer
---@field resizeTextMaxSize integer
---@field preferredWidth number (read-only)
---@field preferredHeight number (read-only)
Text = {}

---@class Image : MaskableGraphic
---@field sprite Sprite
---@field type ImageType
---@field preserveAspect boolean
---@field fillCenter boolean
---@field fillMethod FillMethod
---@field fillOrigin integer
---@field fillAmount number
---@field fillClockwise boolean
---@field pixelsPerUnitMultiplier number
---@field alphaHitTestMinimumThreshold number
---@field hasBorder boolean (read-only)
---@field preferredWidth number (read-only)
---@field preferredHeight number (read-only)
---@field overrideSprite Sprite
Image = {}

---@class RawImage : MaskableGraphic
---@field texture Object
---@field uvRect Rect
RawImage = {}

---@class ButtonClickedEvent
---@field listenerCount integer (read-only)
ButtonClickedEvent = {}

---@param arg1 function
---@return integer
function ButtonClickedEvent:AddListener(arg1) end

---@param arg1 integer
---@return boolean
function ButtonClickedEvent:RemoveListener(arg1) end

function ButtonClickedEvent:RemoveAllListeners() end

function ButtonClickedEvent:Invoke() end

---@class SliderEvent
---@field listenerCount integer (read-only)
SliderEvent = {}

---@param arg1 function
---@return integer
function SliderEvent:AddListener(arg1) end

---@param arg1 integer
---@return boolean
function SliderEvent:RemoveListener(arg1) end

function SliderEvent:RemoveAllListeners() end

---@param arg1 number
function SliderEvent:Invoke(arg1) end

---@class ToggleEvent
---@field listenerCount integer (read-only)
ToggleEvent = {}

---@param arg1 function
---@return integer
function ToggleEvent:AddListener(arg1) end

---@param arg1 integer
---@return boolean
function ToggleEvent:RemoveListener(arg1) end

function ToggleEvent:RemoveAllListeners() end

---@param arg1 boolean
function ToggleEvent:Invoke(arg1) end

---@class Selectable : UIBehaviour
---@field interactable boolean
---@field transition SelectableTransition
---@field colors ColorBlock
---@field targetGraphic Graphic
---@field image Image (read-only)
Selectable = {}

---@return boolean
function Selectable:IsInteractable() end

function Selectable:Select() end

---@class Button : Selectable
---@field onClick ButtonClickedEvent (read-only)
Button = {}

function Button:Press() end

---@class Slider : Selectable
---@field fillRect RectTransform
---@field handleRect RectTransform
---@field direction SliderDirection
---@field minValue number
---@field maxValue number
---@field wholeNumbers boolean
---@field value number
---@field normalizedValue number
---@field onValueChanged SliderEvent (read-only)
Slider = {}

---@param arg1 number
function Slider:SetValueWithoutNotify(arg1) end

---@class ToggleGroup : UIBehaviour
---@field allowSwitchOff boolean
ToggleGroup = {}

---@return boolean
function ToggleGroup:AnyTogglesOn() end

---@return Toggle[]
function ToggleGroup:ActiveToggles() end

---@return Toggle
function ToggleGroup:GetFirstActiveToggle() end

---@class Toggle : Selectable
---@field toggleTransition ToggleTransition
---@field graphic Graphic
---@field group ToggleGroup
---@field isOn boolean
---@field onValueChanged ToggleEvent (read-only)
Toggle = {}

---@param arg1 boolean
function Toggle:SetIsOnWithoutNotify(arg1) end

---@class EventSystem : Behaviour
---@field pixelDragThreshold integer
---@field sendNavigationEvents boolean
---@field firstSelectedGameObject Node
---@field current EventSystem
---@field currentSelectedGameObject Node (read-only)
EventSystem = {}

---@param arg1 Node
function EventSystem:SetSelectedGameObject(arg1) end

---@class RaycastResult
---@field gameObject Node (read-only)
---@field distance number
---@field depth integer
---@field sortingLayer integer
---@field sortingOrder integer
---@field worldPosition Vector3
---@field worldNormal Vector3
---@field screenPosition Vector2
---@field isValid boolean (read-only)
RaycastResult = {}

---@class PointerEventDataInputButton
---@field Left PointerEventDataInputButton (read-only)
---@field Right PointerEventDataInputButton (read-only)
---@field Middle PointerEventDataInputButton (read-only)
PointerEventDataInputButton = {}

---@class BaseEventData
---@field used boolean (read-only)
---@field selectedObject Node
BaseEventData = {}

---@param arg1? EventSystem
---@return BaseEventData
function BaseEventData.New(arg1) end

function BaseEventData:Use() end

function BaseEventData:Reset() end

---@class PointerEventData : BaseEventData
---@field position Vector2
---@field delta Vector2
---@field pressPosition Vector2
---@field scrollDelta Vector2
---@field button PointerEventDataInputButton
---@field clickCount integer
---@field clickTime number
---@field pointerId integer
---@field eligibleForClick boolean
---@field useDragThreshold boolean
---@field dragging boolean
---@field pointerEnter Node
---@field pointerPress Node
---@field lastPress Node (read-only)
---@field rawPointerPress Node
---@field pointerDrag Node
---@field pointerCurrentRaycast RaycastResult (read-only)
---@field pointerPressRaycast RaycastResult (read-only)
---@field pressEventCamera Component (read-only)
---@field enterEventCamera Component (read-only)
PointerEventData = {}

---@param arg1? EventSystem
---@return PointerEventData
function PointerEventData.New(arg1) end

---@return boolean
function PointerEventData:IsPointerMoving() end

---@return boolean
function PointerEventData:IsScrolling() end

---@class RuntimeAnimatorController : Asset
---@field animationClips AnimationClip[] (read-only)
RuntimeAnimatorController = {}

---@class Animator : Behaviour
---@field runtimeAnimatorController RuntimeAnimatorController
---@field speed number
Animator = {}

---@param arg1 string
---@return integer
function Animator.StringToHash(arg1) end

---@param arg1 string
---@param arg2 number
---@overload fun(self: Animator, arg1: integer, arg2: number)
function Animator:SetFloat(arg1, arg2) end

---@param arg1 string
---@return number
---@overload fun(self: Animator, arg1: integer): number
function Animator:GetFloat(arg1) end

---@param arg1 string
---@param arg2 integer
---@overload fun(self: Animator, arg1: integer, arg2: integer)
function Animator:SetInteger(arg1, arg2) end

---@param arg1 string
---@return integer
---@overload fun(self: Animator, arg1: integer): integer
function Animator:GetInteger(arg1) end

---@param arg1 string
---@param arg2 boolean
---@overload fun(self: Animator, arg1: integer, arg2: boolean)
function Animator:SetBool(arg1, arg2) end

---@param arg1 string
---@return boolean
---@overload fun(self: Animator, arg1: integer): boolean
function Animator:GetBool(arg1) end

---@param arg1 string
---@overload fun(self: Animator, arg1: integer)
function Animator:SetTrigger(arg1) end

---@param arg1 string
---@overload fun(self: Animator, arg1: integer)
function Animator:ResetTrigger(arg1) end

---@param arg1 string
---@overload fun(self: Animator, arg1: string, arg2: integer)
---@overload fun(self: Animator, arg1: string, arg2: integer, arg3: number)
---@overload fun(self: Animator, arg1: integer)
---@overload fun(self: Animator, arg1: integer, arg2: integer)
---@overload fun(self: Animator, arg1: integer, arg2: integer, arg3: number)
function Animator:Play(arg1) end

---@param arg1 number
function Animator:Update(arg1) end

---@class Animation : Behaviour
---@field clip AnimationClip
---@field clips string[]
---@field playAutomatically boolean
---@field isPlaying boolean (read-only)
---@field time number (read-only)
Animation = {}

---@param arg1 AnimationClip
function Animation:AddClip(arg1) end

---@return boolean
---@overload fun(self: Animation, arg1: string): boolean
function Animation:Play() end

function Animation:Stop() end

---@param arg1 number
function Animation:Update(arg1) end

---@class WrapMode
---@field Default WrapMode (read-only)
---@field Once WrapMode (read-only)
---@field Clamp WrapMode (read-only)
---@field Loop WrapMode (read-only)
---@field PingPong WrapMode (read-only)
---@field ClampForever WrapMode (read-only)
WrapMode = {}

---@class Keyframe
---@field time number
---@field value number
---@field inTangent number
---@field outTangent number
Keyframe = {}

---@param arg1? number
---@param arg2? number
---@param arg3? number
---@param arg4? number
---@return Keyframe
function Keyframe.New(arg1, arg2, arg3, arg4) end

---@class AnimationCurve
---@field keys Keyframe[]
---@field length integer (read-only)
---@field preWrapMode WrapMode
---@field postWrapMode WrapMode
AnimationCurve = {}

---@return AnimationCurve
function AnimationCurve.New() end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@return AnimationCurve
function AnimationCurve.Linear(arg1, arg2, arg3, arg4) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@param arg4 number
---@return AnimationCurve
function AnimationCurve.EaseInOut(arg1, arg2, arg3, arg4) end

---@param arg1 number
---@param arg2 number
---@param arg3 number
---@return AnimationCurve
function AnimationCurve.Constant(arg1, arg2, arg3) end

---@param arg1 number
---@return number
function AnimationCurve:Evaluate(arg1) end

function AnimationCurve:AddKey() end

function AnimationCurve:MoveKey() end

---@param arg1 integer
---@return boolean
function AnimationCurve:RemoveKey(arg1) end

---@param arg1 integer
---@param arg2 number
function AnimationCurve:SmoothTangents(arg1, arg2) end

---@class Collider : Behaviour
---@field center Vector3
---@field isTrigger boolean
---@field attachedRigidbody Rigidbody (read-only)
---@field boundsMin Vector3 (read-only)
---@field boundsMax Vector3 (read-only)
Collider = {}

---@class BoxCollider : Collider
---@field size Vector3
BoxCollider = {}

---@class SphereCollider : Collider
---@field radius number
SphereCollider = {}

---@class CapsuleCollider : Collider
---@field radius number
---@field height number
---@field direction integer
CapsuleCollider = {}

---@class Rigidbody : Component
---@field isKinematic boolean
---@field useGravity boolean
---@field mass number
Rigidbody = {}

---@class Physics
Physics = {}

---@param arg1 integer
---@param arg2 integer
---@param arg3? boolean
function Physics.IgnoreLayerCollision(arg1, arg2, arg3) end

---@param arg1 integer
---@param arg2 integer
---@return boolean
function Physics.GetIgnoreLayerCollision(arg1, arg2) end

---@class AudioSource : Behaviour
---@field clip string
---@field volume number
---@field pitch number
---@field loop boolean
---@field mute boolean
---@field playOnAwake boolean
---@field isPlaying boolean (read-only)
AudioSource = {}

function AudioSource:Play() end

function AudioSource:Stop() end

function AudioSource:Pause() end

function AudioSource:UnPause() end

---@param arg1 string
---@param arg2? number
function AudioSource:PlayOneShot(arg1, arg2) end

---@class AudioListener : Behaviour
---@field volume number
---@field pause boolean
AudioListener = {}

---@class Time
---@field deltaTime number (read-only)
---@field unscaledDeltaTime number (read-only)
---@field time number (read-only)
---@field unscaledTime number (read-only)
---@field realtimeSinceStartup number (read-only)
---@field timeSinceLevelLoad number (read-only)
---@field fixedTime number (read-only)
---@field fixedDeltaTime number
---@field timeScale number
---@field maximumDeltaTime number
---@field frameCount integer (read-only)
---@field inFixedTimeStep boolean (read-only)
Time = {}

---@class Screen
---@field width integer (read-only)
---@field height integer (read-only)
---@field dpi number (read-only)
---@field sleepTimeout integer
Screen = {}

---@param arg1 integer
---@param arg2 integer
---@param arg3? boolean
function Screen.SetResolution(arg1, arg2, arg3) end

---@class SleepTimeout
---@field NeverSleep integer (read-only)
---@field SystemSetting integer (read-only)
SleepTimeout = {}

---@class RuntimePlatform
---@field Desktop RuntimePlatform (read-only)
---@field WindowsEditor RuntimePlatform (read-only)
---@field MacEditor RuntimePlatform (read-only)
---@field Android RuntimePlatform (read-only)
---@field IOS RuntimePlatform (read-only)
RuntimePlatform = {}

---@class Application
---@field platform RuntimePlatform (read-only)
---@field isMobilePlatform boolean (read-only)
---@field isEditor boolean (read-only)
---@field persistentDataPath string (read-only)
---@field streamingAssetsPath string (read-only)
---@field dataPath string (read-only)
---@field targetFrameRate integer
---@field isFocused boolean (read-only)
---@field isPaused boolean (read-only)
---@field runInBackground boolean
---@field deviceModel string (read-only)
---@field deviceName string (read-only)
---@field deviceUniqueIdentifier string (read-only)
---@field systemMemorySize integer (read-only)
---@field processorCount integer (read-only)
Application = {}

function Application.Quit() end

---@class KeyCode
KeyCode = {}

---@class TouchPhase
---@field Began TouchPhase (read-only)
---@field Moved TouchPhase (read-only)
---@field Stationary TouchPhase (read-only)
---@field Ended TouchPhase (read-only)
---@field Canceled TouchPhase (read-only)
TouchPhase = {}

---@class Touch
---@field fingerId integer
---@field position Vector2
---@field rawPosition Vector2
---@field deltaPosition Vector2
---@field deltaTime number
---@field tapCount integer
---@field phase TouchPhase
Touch = {}

---@class Gyroscope
---@field enabled boolean
---@field attitude Quaternion (read-only)
---@field rotationRate Vector3 (read-only)
---@field rotationRateUnbiased Vector3 (read-only)
---@field gravity Vector3 (read-only)
---@field userAcceleration Vector3 (read-only)
---@field updateInterval number
Gyroscope = {}

---@class Input
---@field anyKey boolean (read-only)
---@field anyKeyDown boolean (read-only)
---@field inputString string (read-only)
---@field mousePosition Vector3 (read-only)
---@field mouseScrollDelta Vector2 (read-only)
---@field mousePresent boolean (read-only)
---@field touchCount integer (read-only)
---@field touchSupported boolean (read-only)
---@field multiTouchEnabled boolean
---@field gyro Gyroscope (read-only)
---@field acceleration Vector3 (read-only)
---@field pendingEventCount integer (read-only)
Input = {}

---@param arg1 integer
---@return boolean
---@overload fun(arg1: string): boolean
function Input.GetKey(arg1) end

---@param arg1 integer
---@return boolean
---@overload fun(arg1: string): boolean
function Input.GetKeyDown(arg1) end

---@param arg1 integer
---@return boolean
---@overload fun(arg1: string): boolean
function Input.GetKeyUp(arg1) end

---@param arg1 string
---@return number
function Input.GetAxis(arg1) end

---@param arg1 string
---@return number
function Input.GetAxisRaw(arg1) end

function Input.ResetInputAxes() end

---@param arg1 integer
---@return boolean
function Input.GetMouseButton(arg1) end

---@param arg1 integer
---@return boolean
function Input.GetMouseButtonDown(arg1) end

---@param arg1 integer
---@return boolean
function Input.GetMouseButtonUp(arg1) end

---@param arg1 integer
---@return Touch
function Input.GetTouch(arg1) end

---@param arg1 integer
---@overload fun(arg1: string)
function Input.SimulateKeyDown(arg1) end

---@param arg1 integer
---@overload fun(arg1: string)
function Input.SimulateKeyUp(arg1) end

---@param arg1 string
---@param arg2 number
function Input.SimulateAxis(arg1, arg2) end

---@param arg1 string
function Input.SimulateText(arg1) end

function Input.SimulateGyro() end

---@param arg1 Vector2
function Input.SimulateMouseMove(arg1) end

---@param arg1 integer
---@param arg2 Vector2
function Input.SimulateMouseDown(arg1, arg2) end

---@param arg1 integer
---@param arg2 Vector2
function Input.SimulateMouseUp(arg1, arg2) end

---@param arg1 Vector2
function Input.SimulateScroll(arg1) end

---@param arg1 integer
---@param arg2 Vector2
function Input.SimulateTouchBegin(arg1, arg2) end

---@param arg1 integer
---@param arg2 Vector2
function Input.SimulateTouchMove(arg1, arg2) end

---@param arg1 integer
---@param arg2 Vector2
function Input.SimulateTouchEnd(arg1, arg2) end

---@param arg1 integer
function Input.SimulateTouchCancel(arg1) end

---@class Debug
Debug = {}

function Debug.Log() end

function Debug.LogWarning() end

function Debug.LogError() end

---@class PlayerPrefs
PlayerPrefs = {}

---@param arg1 string
---@param arg2? integer
---@return integer
function PlayerPrefs.GetInt(arg1, arg2) end

---@param arg1 string
---@param arg2 integer
function PlayerPrefs.SetInt(arg1, arg2) end

---@param arg1 string
---@param arg2? number
---@return number
function PlayerPrefs.GetFloat(arg1, arg2) end

---@param arg1 string
---@param arg2 number
function PlayerPrefs.SetFloat(arg1, arg2) end

---@param arg1 string
---@param arg2? string
---@return string
function PlayerPrefs.GetString(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function PlayerPrefs.SetString(arg1, arg2) end

---@param arg1 string
---@return boolean
function PlayerPrefs.HasKey(arg1) end

---@param arg1 string
function PlayerPrefs.DeleteKey(arg1) end

function PlayerPrefs.DeleteAll() end

---@return boolean
function PlayerPrefs.Save() end

---@class UrlRequest
---@field url string (read-only)
---@field isDone boolean (read-only)
---@field error string (read-only)
---@field bytes string (read-only)
---@field text string (read-only)
---@field progress number (read-only)
---@field bytesDownloaded integer (read-only)
---@field responseCode integer (read-only)
---@field texture Texture2D (read-only)
---@field assetBundle AssetBundle (read-only)
UrlRequest = {}

---@param arg1 string
---@param arg2? number
---@return UrlRequest
function UrlRequest.Get(arg1, arg2) end

---@return boolean
function UrlRequest:IsDone() end

---@param arg1 Texture2D
---@return boolean
function UrlRequest:LoadImageIntoTexture(arg1) end

function UrlRequest:Dispose() end

---@class SteppedTask
---@field isStarted boolean (read-only)
---@field isDone boolean (read-only)
SteppedTask = {}

function SteppedTask:Start() end

---@class TweenMethod
---@field Linear TweenMethod (read-only)
---@field EaseIn TweenMethod (read-only)
---@field EaseOut TweenMethod (read-only)
---@field EaseInOut TweenMethod (read-only)
---@field BounceIn TweenMethod (read-only)
---@field BounceOut TweenMethod (read-only)
TweenMethod = {}

---@class TweenStyle
---@field Once TweenStyle (read-only)
---@field Loop TweenStyle (read-only)
---@field PingPong TweenStyle (read-only)
TweenStyle = {}

---@class TweenDirection
---@field Reverse TweenDirection (read-only)
---@field Toggle TweenDirection (read-only)
---@field Forward TweenDirection (read-only)
TweenDirection = {}

---@class TweenCallback
TweenCallback = {}

---@param arg1? TweenCallback|function
---@return TweenCallback|function
function TweenCallback.New(arg1) end

---@class TweenItemCallback
TweenItemCallback = {}

---@param arg1? TweenItemCallback|function
---@return TweenItemCallback|function
function TweenItemCallback.New(arg1) end

---The base of every tween: duration, delay, style, easing, direction and finished callbacks.
---@class UITweener : Behaviour
---@field method TweenMethod The easing: Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut (TweenMethod).
---@field style TweenStyle Once (then onFinished), Loop or PingPong (TweenStyle).
---@field animationCurve AnimationCurve Applied after the easing; the default is the line 0..1.
---@field ignoreTimeScale boolean Runs on real time, so it plays while Time.timeScale is 0 (default true).
---@field delay number Seconds from the start of a play before the factor moves.
---@field duration number Seconds from one end to the other.
---@field steeperCurves boolean Sharper EaseIn/EaseOut/EaseInOut.
---@field tweenGroup integer The number a TweenGroup collects by.
---@field onFinished TweenCallback|function Called when a Once play reaches its end (a TweenCallback: + and - combine).
---@field tweenFactor number The factor before easing, 0..1.
---@field amountPerDelta number Factor per second, negative when playing backwards. (read-only)
---@field direction TweenDirection Forward or Reverse (TweenDirection). (read-only)
---@field current UITweener The tween whose onFinished callbacks are running, or nil. (read-only)
UITweener = {}

---Plays forwards (default) or backwards from where it is.
---@param forward? boolean
function UITweener:Play(forward) end

---Plays towards the end.
function UITweener:PlayForward() end

---Plays towards the start.
function UITweener:PlayReverse() end

---Shows the start of the current direction; the next play waits the delay again.
function UITweener:ResetToBeginning() end

---Plays towards the end it is not at.
function UITweener:Toggle() end

---Stops where it is, without onFinished.
function UITweener:Stop() end

---Shows the value at factor without playing.
---@param factor number
---@param isFinished boolean
function UITweener:Sample(factor, isFinished) end

---Copies the current value into from.
function UITweener:SetStartToCurrentValue() end

---Copies the current value into to.
function UITweener:SetEndToCurrentValue() end

---Makes callback the only finished callback.
---@param callback function
function UITweener:SetOnFinished(callback) end

---Adds a finished callback.
---@param callback function
function UITweener:AddOnFinished(callback) end

---Removes the most recent finished callback equal to it.
---@param callback function
function UITweener:RemoveOnFinished(callback) end

---Moves its node: local position, or world with worldSpace.
---@class TweenPosition : UITweener
---@field from Vector3 The value at the start.
---@field to Vector3 The value at the end.
---@field worldSpace boolean Tween the world position instead of the local one.
---@field value Vector3 The current value on the node.
TweenPosition = {}

---The node's position tween (added if missing), from where it is to pos; 0 s puts it there.
---@param go Node
---@param duration number
---@param pos Vector3
---@param worldSpace? boolean
---@return TweenPosition
function TweenPosition.Begin(go, duration, pos, worldSpace) end

---Scales its node (local scale).
---@class TweenScale : UITweener
---@field from Vector3 The value at the start.
---@field to Vector3 The value at the end.
---@field value Vector3 The current value on the node.
TweenScale = {}

---The node's scale tween, from its scale to scale.
---@param go Node
---@param duration number
---@param scale Vector3
---@return TweenScale
function TweenScale.Begin(go, duration, scale) end

---Turns its node between Euler angles (degrees), local rotation.
---@class TweenRotation : UITweener
---@field from Vector3 The value at the start.
---@field to Vector3 The value at the end.
---@field quaternionLerp boolean Take the shortest way instead of turning each angle in full.
---@field value Quaternion The current value on the node.
TweenRotation = {}

---The node's rotation tween, from its rotation to rot.
---@param go Node
---@param duration number
---@param rot Quaternion
---@return TweenRotation
function TweenRotation.Begin(go, duration, rot) end

---Fades the CanvasGroup on its node, or else its Graphic's alpha.
---@class TweenAlpha : UITweener
---@field from number The value at the start.
---@field to number The value at the end.
---@field value number The current value on the node.
TweenAlpha = {}

---The node's alpha tween, to alpha.
---@param go Node
---@param duration number
---@param alpha number
---@return TweenAlpha
function TweenAlpha.Begin(go, duration, alpha) end

---Tints the Graphic on its node.
---@class TweenColor : UITweener
---@field from Color The value at the start.
---@field to Color The value at the end.
---@field value Color The current value on the node.
TweenColor = {}

---The node's colour tween, to color.
---@param go Node
---@param duration number
---@param color Color
---@return TweenColor
function TweenColor.Begin(go, duration, color) end

---Application switches, fixed file names and the paths derived from them (read through the class).
---@class AppConst
---@field LuaByteMode boolean When false, scripts from the Lua bundle are deciphered (XXTEA) before they run. (read-only)
---@field LuaBundleMode boolean Scripts come from the Lua bundle "lua.vexab" rather than loose files. (read-only)
---@field assetExtract boolean A switch for the scripts; the shell does not read it. (read-only)
---@field MD5_MODE boolean Whether GetABName hashes bundle names. (read-only)
---@field QORV_MODE boolean A switch for the scripts; the shell does not read it. (read-only)
---@field MD5_KEY string Text GetABName puts in front of a name before hashing it. (read-only)
---@field GameFrameRate integer Target frame rate (30). (read-only)
---@field ResExtName string ".vexab", the extension of asset bundles. (read-only)
---@field LuaExtName string ".bytes", the extension of script assets in the Lua bundle. (read-only)
---@field LuaBundleName string "lua.vexab", the Lua bundle in the patch data directory. (read-only)
---@field GameRoot string Application data path + "/Game/". (read-only)
---@field BindingLuaRoot string Application data path + the binding layer's own script directory. (read-only)
---@field StreamingAssetsPath string Application data path + "/StreamingAssets/". (read-only)
---@field PublishAssetsPath string Application data path + "/PublishAssets". (read-only)
---@field EditorBuildResourcePath string GameRoot + "Res/Builds/". (read-only)
---@field GameLuaRoot string GameRoot + "Lua/". (read-only)
---@field TvFrameworkLuaRoot string Application data path + "/TvFramework/Lua/". (read-only)
---@field FinalSingleFileInfo string "fileInfo.tavrekoshinfo". (read-only)
---@field FinalSingleFileInfoMD5 string "fileInfoMD5.tavrekoshinfo", the data pack's content digest. (read-only)
---@field FinalSingleFile string "data.tavrekosh", the data pack of every game file. (read-only)
---@field PublishPathRoot string PublishAssetsPath + "/". (read-only)
---@field PublishResourcePath string The packaged content directory + "Builds/". (read-only)
---@field SpriteAtlasName string "SpriteAtlas". (read-only)
---@field ReleaseResourcePath string The data directory + "Builds/". (read-only)
---@field PatchFileName string "patch_info.json", the package patch info. (read-only)
---@field PatchTempPath string The data directory + "_patchs/", where a downloaded patch archive waits (never under the patch root). (read-only)
---@field ReleasePathRoot string The patch data directory (data directory + build id + "/"); the patch check resets it.
---@field PatchRecordFile string The patch record "patch_info.r" in the data directory.
AppConst = {}

---Application switches, fixed file names and the paths derived from them (read through the class).
---@return AppConst
function AppConst.New() end

---The bundle name scripts load: `name` in lower case, or in MD5_MODE the MD5 of MD5_KEY followed by it.
---@param name string
---@return string
function AppConst.GetABName(name) end

---The ids of the shell's events (EventDispatcher).
---@class GameEvent
---@field REBOOT_GAME integer Restarts the interpreter after a patch (0). (read-only)
---@field LOADING_START integer The loading view appears (1). (read-only)
---@field LOADING_PROGRESS integer Loading progress, data: a number 0..1 (2). (read-only)
---@field UPDATE_MESSAGE integer A text for the loading view (3). (read-only)
---@field UPDATE_PROGRESS integer Patch progress (4). (read-only)
---@field LOADING_END integer The loading view goes (5). (read-only)
GameEvent = {}

---The ids of the shell's events (EventDispatcher).
---@return GameEvent
function GameEvent.New() end

---The shell's event dispatcher: handlers by integer event id (the GameEvent ids, or a game's own).
---@class EventDispatcher
EventDispatcher = {}

---The shell's event dispatcher: handlers by integer event id (the GameEvent ids, or a game's own).
---@return EventDispatcher
function EventDispatcher.New() end

---Calls handler(data) for every dispatch of eventId.
---@param eventId integer
---@param handler function
function EventDispatcher.RegisterCommonEvent(eventId, handler) end

---The same, owned by listener (any Lua value) so RemoveEvent(listener) can take it out.
---@param eventId integer
---@param listener any
---@param handler function
function EventDispatcher.RegisterEvent(eventId, listener, handler) end

---Removes every handler registered with RegisterCommonEvent; an argument is an error.
function EventDispatcher.RemoveCommonEvent() end

---Removes the handlers registered with this listener (the first per event id).
---@param listener any
function EventDispatcher.RemoveEvent(listener) end

---Calls the event's handlers now, in registration order, with data; one that raises ends the dispatch.
---@param eventId integer
---@param data? any
function EventDispatcher.DispatchEvent(eventId, data) end

---ByteBuffer.New() makes a buffer to write; ByteBuffer.New(bytes) one that reads the bytes (a Lua string).
---@class ByteBuffer
ByteBuffer = {}

---ByteBuffer.New() makes a buffer to write; ByteBuffer.New(bytes) one that reads the bytes (a Lua string).
---@param data? string
---@return ByteBuffer
function ByteBuffer.New(data) end

---Ends the buffer; reading or writing it afterwards raises an error.
function ByteBuffer:Close() end

---Appends one byte (0..255).
---@param value integer
function ByteBuffer:WriteByte(value) end

---Appends a 32-bit integer, little-endian.
---@param value integer
function ByteBuffer:WriteInt(value) end

---Appends a 16-bit integer, little-endian.
---@param value integer
function ByteBuffer:WriteShort(value) end

---Appends a 64-bit integer, little-endian.
---@param value integer
function ByteBuffer:WriteLong(value) end

---Appends a 32-bit float, big-endian.
---@param value number
function ByteBuffer:WriteFloat(value) end

---Appends a 64-bit float, big-endian.
---@param value number
function ByteBuffer:WriteDouble(value) end

---Appends a 16-bit byte count and the UTF-8 bytes of the text.
---@param text string
function ByteBuffer:WriteString(text) end

---Appends a 32-bit byte count and the bytes.
---@param bytes string
function ByteBuffer:WriteBytes(bytes) end

---Reads one byte.
---@return integer
function ByteBuffer:ReadByte() end

---Reads a 32-bit integer.
---@return integer
function ByteBuffer:ReadInt() end

---Reads a 16-bit integer.
---@return integer
function ByteBuffer:ReadShort() end

---Reads a 64-bit integer.
---@return integer
function ByteBuffer:ReadLong() end

---Reads a 32-bit float.
---@return number
function ByteBuffer:ReadFloat() end

---Reads a 64-bit float.
---@return number
function ByteBuffer:ReadDouble() end

---Reads a string written by WriteString.
---@return string
function ByteBuffer:ReadString() end

---Reads bytes written by WriteBytes.
---@return string
function ByteBuffer:ReadBytes() end

---Everything written so far, as a Lua string.
---@return string
function ByteBuffer:ToBytes() end

---Flushes what was written (kept for scripts; the bytes are already in the buffer).
function ByteBuffer:Flush() end

---Conversions, hashing, time and node lookups (call them on the class; an instance has no members of its own).
---@class Util
---@field NetAvailable boolean Whether any network is reachable. (read-only)
---@field IsWifi boolean Whether the network is reached through Wi-Fi or cable. (read-only)
Util = {}

---Conversions, hashing, time and node lookups (call them on the class; an instance has no members of its own).
---@return Util
function Util.New() end

---`o` (a number or numeric text) as a 32-bit integer.
---@param o any
---@return integer
function Util.Int(o) end

---`o` as a single-precision float rounded to 2 decimals (halfway to even): Util.Float(0.125) is 0.12, and the result is a float value (3.14 reads back as 3.1400001049041748).
---@param o any
---@return number
function Util.Float(o) end

---`o` as a 64-bit integer.
---@param o any
---@return integer
function Util.Long(o) end

---An integer from min to max, max excluded (integral arguments).
---@param min integer
---@param max integer
---@return integer
---@overload fun(min: number, max: number): number
function Util.Random(min, max) end

---The text after the last "_" of uid (all of it without one).
---@param uid string
---@return string
function Util.Uid(uid) end

---Milliseconds since 1970-01-01 UTC.
---@return integer
function Util.GetTime() end

---The node at the path subnode ("a/b") under go, or nil.
---@param go Node
---@param subnode string
---@return Node
---@overload fun(go: Transform, subnode: string): Node
function Util.Child(go, subnode) end

---The node at the path subnode under go's parent, or nil.
---@param go Node
---@param subnode string
---@return Node
---@overload fun(go: Transform, subnode: string): Node
function Util.Peer(go, subnode) end

---MD5 of the text's UTF-8 bytes, 32 lower-case hex digits.
---@param source string
---@return string
function Util.md5(source) end

---MD5 of a file's bytes; raises "md5file() fail, error:..." when it cannot be read.
---@param file string
---@return string
function Util.md5file(file) end

---The same as md5Byte of the text's bytes.
---@param msg string
---@return string
function Util.GetMD5(msg) end

---MD5 of the bytes, 32 lower-case hex digits.
---@param bytes string
---@return string
function Util.md5Byte(bytes) end

---Destroys every child node of the transform, last first.
---@param go Transform
function Util.ClearChild(go) end

---Unloads the assets nothing holds (Resources.UnloadUnusedAssets), then collects the Lua heap.
function Util.ClearMemory() end

---Where the published bundles are read from, as a URL (depends on the platform).
---@return string
function Util.GetRelativePath() end

---The whole text of a file; raises an error when it cannot be read.
---@param path string
---@return string
function Util.GetFileText(path) end

---The bytes of one entry of the zip file pathRoot, or nil.
---@param pathRoot string
---@param relativeFileName string
---@return string
function Util.ReadZipBytes(pathRoot, relativeFileName) end

---File, text, zip, platform and scene helpers (call them on the class).
---@class Tools
---@field isApplePlatform boolean The platform is iOS. (read-only)
---@field isAndroidPlatform boolean The platform is Android. (read-only)
---@field isEditorPlatform boolean The platform is the Windows or macOS editor. (read-only)
Tools = {}

---File, text, zip, platform and scene helpers (call them on the class).
---@return Tools
function Tools.New() end

---The files under path ("/" separators): with deep, each subdirectory's first, recursively, then path's own; those includer accepts. nil when path is not a directory.
---@param path string
---@param includer? fun(path: string): boolean
---@param deep? boolean
---@return string[]
function Tools.FindAllFile(path, includer, deep) end

---Whether the file exists.
---@param file string
---@return boolean
function Tools.ExistsFile(file) end

---Deletes the file.
---@param file string
function Tools.DeleteFile(file) end

---Copies one file.
---@param resFile string
---@param destFile string
---@param overwrite boolean
function Tools.CopyFile(resFile, destFile, overwrite) end

---The last component of path.
---@param path string
---@return string
function Tools.GetFileName(path) end

---The path without its last component.
---@param file string
---@return string
function Tools.GetDirectoryName(file) end

---Whether the directory exists.
---@param path string
---@return boolean
function Tools.ExistsDirectory(path) end

---Deletes the directory with everything in it; a link to a directory is deleted as a link, what it points to stays.
---@param path string
function Tools.DeleteDirectory(path) end

---Creates the directory and every missing parent.
---@param path string
function Tools.CreateDirectory(path) end

---Copies a tree into destPath, replacing files; with clearOld the copied source files are deleted. An error is logged and ends the copy.
---@param srcPath string
---@param destPath string
---@param clearOld boolean
function Tools.CopyDirectory(srcPath, destPath, clearOld) end

---The file's text, or "" when it does not exist.
---@param fileName string
---@return string
function Tools.ReadAllText(fileName) end

---Creates or replaces the file with the text.
---@param file string
---@param text string
function Tools.WriteAllText(file, text) end

---Creates the file's directory when missing, then creates or replaces the file.
---@param path string
---@param bytes string
function Tools.WriteAllBytes(path, bytes) end

---The text of a file of the packaged content (a blocking fetch), or "".
---@param fileName string
---@return string
function Tools.ReadContentFileText(fileName) end

---Zips the directory scrPath into destZipFile.
---@param scrPath string
---@param destZipFile string
function Tools.Compress(scrPath, destZipFile) end

---Unzips zipFile under pathRoot; whether it succeeded.
---@param zipFile string
---@param pathRoot string
---@return boolean
function Tools.Decompress(zipFile, pathRoot) end

---The local time in 100 ns ticks since 0001-01-01 (precise to about 13 µs as a Lua number).
---@return integer
function Tools.getNowTicks() end

---Base64 of the text's UTF-8 bytes.
---@param message string
---@return string
function Tools.Encode(message) end

---The text of Base64 input.
---@param message string
---@return string
function Tools.Decode(message) end

---Gives every renderer's own materials on tr's node and below the shader.
---@param tr Transform
---@param defaultShader Shader
function Tools.setShaderInChildren(tr, defaultShader) end

---Sets the material's shader.
---@param mat Material
---@param defaultShader Shader
function Tools.resetMat(mat, defaultShader) end

---Gives every active skinned-mesh renderer on obj and below the material.
---@param obj Node
---@param mat Material
function Tools.setSkinnedMeshRendererMatieralInChildren(obj, mat) end

---Sets the layer of the node and all its descendants.
---@param transform Transform
---@param layer integer
function Tools.setLayerInChildren(transform, layer) end

---The device's unique identifier.
---@return string
function Tools.getUID() end

---The text of a text asset.
---@param obj Object
---@return string
---@overload fun(obj: any): string
function Tools.getStringFromAsset(obj) end

---A debug line (editor only).
---@param x1 number
---@param y1 number
---@param z1 number
---@param x2 number
---@param y2 number
---@param z2 number
function Tools.DrawLine(x1, y1, z1, x2, y2, z2) end

---A debug ray (editor only).
---@param x number
---@param y number
---@param z number
---@param dx number
---@param dy number
---@param dz number
function Tools.DrawRay(x, y, z, dx, dy, dz) end

---The length in seconds of the animator's first clip of that name, or -1.
---@param anim Animator
---@param name string
---@return number
function Tools.GetAnimClipLenght(anim, name) end

---Sets the node's local position.
---@param node Node
---@param x number
---@param y number
---@param z number
function Tools.SetLocalPosition(node, x, y, z) end

---Three results: the node's local x, y, z.
---@param node Node
---@return number
---@return number
---@return number
function Tools.GetLocalPosition(node) end

---Sets the node's world position.
---@param node Node
---@param x number
---@param y number
---@param z number
function Tools.SetPosition(node, x, y, z) end

---Three results: the node's world x, y, z.
---@param node Node
---@return number
---@return number
---@return number
function Tools.GetPosition(node) end

---Sets the node's local scale.
---@param node Node
---@param x number
---@param y number
---@param z number
function Tools.SetLocalScale(node, x, y, z) end

---Sets a colour property of the first active renderer's own material at or below t.
---@param t Transform
---@param nameId integer
---@param r number
---@param g number
---@param b number
---@param a number
function Tools.ChangeMaterialColor(t, nameId, r, g, b, a) end

---Four results r, g, b, a of the first renderer's shared material (zeros and a warning without one).
---@param t Transform
---@param nameId integer
---@return number
---@return number
---@return number
---@return number
function Tools.GetMaterialColor(t, nameId) end

---The local date and time as "yyMMdd_HHmm".
---@return string
function Tools.GetDataString() end

---Forwards a node's engine events to a Lua table (Awake, Start, OnEnable, Update, OnDestroy, ...) and wires its buttons.
---@class LuaBehaviour : Behaviour
---@field initialize boolean The gate of every call into Lua; the boot sets it true.
---@field luaTableObject table The script object (writing it is setLuaScript).
LuaBehaviour = {}

---Attaches the script object (nil keeps the one it has), sets its transform and gameObject fields, caches its per-frame functions and calls its Awake; text has no effect.
---@param luatable? table
---@param text? string
function LuaBehaviour:OnInit(luatable, text) end

---Calls luafunc(go) on each click of go's Button, recorded under go's name (a second name is an error; a node without a Button gets a warning).
---@param go Node
---@param luafunc function
function LuaBehaviour:AddClick(go, luafunc) end

---Releases the click function recorded under go's name.
---@param go Node
function LuaBehaviour:RemoveClick(go) end

---Releases every recorded click function.
function LuaBehaviour:ClearClick() end

---Sets the script object only: no caching, no Awake.
---@param luaTable? table
function LuaBehaviour:setLuaScript(luaTable) end

---The script object.
---@return table
function LuaBehaviour:getLuaScript() end

---Conveniences for scripts: the managers, behaviours, child components, buttons and toggles, transforms, the log.
---@class LuaHelper
LuaHelper = {}

---The class table of a system class by its full name ("TvFramework.Util", "AppConst"), or nil.
---@param fullName string
---@return table
function LuaHelper.GetType(fullName) end

---The resource manager (Main.resourceMgr): node templates in batches, with dependencies.
---@return ResourceManager
function LuaHelper.GetResManager() end

---The asset bundle manager (Main.assetBundleMgr): bundles by name, with their manifest.
---@return AssetBundleManager
function LuaHelper.GetAssetBundleManager() end

---Takes go's LuaBehaviour (adding one when it has none), calls its OnInit(luaTable) and returns it. A new one gets no first OnEnable: its Awake comes from OnInit, then Start.
---@param go Node
---@param luaTable? table
---@return LuaBehaviour
function LuaHelper.AddLuaScript(go, luaTable) end

---Writes the text to the log (info).
---@param message string
function LuaHelper.Log(message) end

---Writes the text to the log as a warning.
---@param message string
function LuaHelper.LogWarning(message) end

---Writes the text to the log as an error.
---@param message string
function LuaHelper.LogError(message) end

---The Text on t's node (childname empty) or on the child at that path, or nil.
---@param t Transform
---@param childname? string
---@return Text
function LuaHelper.GetChildText(t, childname) end

---The Image there, or nil.
---@param t Transform
---@param childname? string
---@return Image
function LuaHelper.GetChildImage(t, childname) end

---The SpriteSwitcher there, or nil.
---@param t Transform
---@param childname? string
---@return SpriteSwitcher
function LuaHelper.GetChildSpriteSwitcher(t, childname) end

---The TweenPosition there, or nil.
---@param t Transform
---@param childname? string
---@return TweenPosition
function LuaHelper.GetChildTweenPosition(t, childname) end

---The TweenScale there, or nil.
---@param t Transform
---@param childname? string
---@return TweenScale
function LuaHelper.GetChildTweenScale(t, childname) end

---The TweenAlpha there, or nil.
---@param t Transform
---@param childname? string
---@return TweenAlpha
function LuaHelper.GetChildTweenAlpha(t, childname) end

---The TweenRotation there, or nil.
---@param t Transform
---@param childname? string
---@return TweenRotation
function LuaHelper.GetChildTweenRotation(t, childname) end

---The TweenNumber there, or nil.
---@param t Transform
---@param childname? string
---@return TweenNumber
function LuaHelper.GetChildTweenNumber(t, childname) end

---The TweenFillAmount there, or nil.
---@param t Transform
---@param childname? string
---@return TweenFillAmount
function LuaHelper.GetChildTweenFillAmount(t, childname) end

---The TweenCurve there, or nil.
---@param t Transform
---@param childname? string
---@return TweenCurve
function LuaHelper.GetChildTweenCurve(t, childname) end

---The TweenGroup there, or nil.
---@param t Transform
---@param childname? string
---@return TweenGroup
function LuaHelper.GetChildTweenGroup(t, childname) end

---The first tween of any kind there, or nil.
---@param t Transform
---@param childname? string
---@return UITweener
function LuaHelper.GetChildUITweener(t, childname) end

---The TvScrollRect there, or nil.
---@param t Transform
---@param childname? string
---@return TvScrollRect
function LuaHelper.GetChildScrollRect(t, childname) end

---Calls callbck() on each click of the Button there (not recorded, so not removable); no Button is an error.
---@param t Transform
---@param childname? string
---@param callbck function
function LuaHelper.AddClick(t, childname, callbck) end

---Makes callback(isOn) the OnChange of the SimpleToggle there and returns it (nil without one).
---@param t Transform
---@param childname? string
---@param callback fun(isOn: boolean)
---@return SimpleToggle
function LuaHelper.AddToggleListener(t, childname, callback) end

---Calls TurnOn() of the SimpleToggle there.
---@param t Transform
---@param childname? string
function LuaHelper.TurnOnToggle(t, childname) end

---Two results: the screen's height in pixels and the display resolution's.
---@return integer
---@return integer
function LuaHelper.GetScreenHeight() end

---Sets the world position.
---@param t Transform
---@param x number
---@param y number
---@param z number
function LuaHelper.SetPosition(t, x, y, z) end

---Sets the local position.
---@param t Transform
---@param x number
---@param y number
---@param z number
function LuaHelper.SetLocalPosition(t, x, y, z) end

---Sets the local scale.
---@param t Transform
---@param x number
---@param y number
---@param z number
function LuaHelper.SetLocalScale(t, x, y, z) end

---Sets the world rotation from Euler angles in degrees.
---@param t Transform
---@param x number
---@param y number
---@param z number
function LuaHelper.SetEuler(t, x, y, z) end

---Sets the tiling of the material's "_MainTex".
---@param material Material
---@param x number
---@param y number
function LuaHelper.SetTextureScale(material, x, y) end

---A tween of the fill amount of the Image on its node: value = from*(1-f) + to*f.
---@class TweenFillAmount : UITweener
---@field from number The fill amount at the start of the tween.
---@field to number The fill amount at its end.
---@field value number The fill amount of the Image on the same node.
TweenFillAmount = {}

---Copies value into from.
function TweenFillAmount:SetStartToCurrentValue() end

---Copies value into to.
function TweenFillAmount:SetEndToCurrentValue() end

---The bridge to the phone's native SDK: requests out as texts, answers back to one Lua callback.
---@class TvNativeBridge : Behaviour
---@field NAME string "NativeBridge", the node the native SDK answers. (read-only)
TvNativeBridge = {}

---Registers the node "NativeBridge" with the native SDK class and keeps onResult(text) for its answers; a second Init logs a duplicate and replaces both.
---@param onResult function
function TvNativeBridge.Init(onResult) end

---Sends a text unchanged to the native SDK (before Init: a warning, nothing sent).
---@param param string
function TvNativeBridge.SendToSdk(param) end

---Hands an SDK answer to the script callback (the native side calls it).
---@param data string
function TvNativeBridge:OnResult(data) end

---A host app entry point that has no effect: the callback is not kept.
---@param callback function
function TvNativeBridge.SetGameCallback(callback) end

---A host app entry point that has no effect: the text is not delivered.
---@param data string
function TvNativeBridge.SendToGame(data) end

---The advert image cache ("AdvTemp" in the data directory).
---@class NativeAdvHelper
NativeAdvHelper = {}

---The advert image cache ("AdvTemp" in the data directory).
---@return NativeAdvHelper
function NativeAdvHelper.New() end

---The cached image of url as a texture, or nil.
---@param url string
---@return Texture2D
function NativeAdvHelper.GetTextureFromLocal(url) end

---Stores the texture as the cached image of url.
---@param url string
---@param tex Texture2D
function NativeAdvHelper.SaveTextureToLocal(url, tex) end

---A load of the asset bundle manager; wait for it with coroutine.www(op).
---@class AssetBundleLoadOperation
AssetBundleLoadOperation = {}

---A bundle the asset bundle manager holds; pass it on, it has no members.
---@class LoadedAssetBundle
LoadedAssetBundle = {}

---A handler of overrideBaseDownloadingURL: function(bundleName) return url end; combine with + and -.
---@class OverrideBaseDownloadingURLDelegate
OverrideBaseDownloadingURLDelegate = {}

---A handler of overrideBaseDownloadingURL: function(bundleName) return url end; combine with + and -.
---@param handlers? OverrideBaseDownloadingURLDelegate|function
---@return OverrideBaseDownloadingURLDelegate|function
function OverrideBaseDownloadingURLDelegate.New(handlers) end

---Asset bundles by name with their manifest ("PublishAssets", loaded by the boot): class-wide tables, reference counts, load operations.
---@class AssetBundleManager : Behaviour
---@field logMode LogMode All or JustErrors: which "[AssetBundleManager] " lines are written.
---@field ActiveVariants string[] Kept for scripts; loading does not use it.
---@field overrideBaseDownloadingURL OverrideBaseDownloadingURLDelegate|function An event of OverrideBaseDownloadingURLDelegate handlers (+ and -); loading never calls it.
---@field AssetBundleManifestObject AssetBundleManifest Sets the manifest the manager uses (write-only). (write-only)
AssetBundleManager = {}

---Kept for scripts; bundle locations come from Initialize.
---@param absolutePath string
function AssetBundleManager.SetSourceAssetBundleURL(absolutePath) end

---Reads the built-in text "AssetBundleServerURL" as the development server (kept for scripts).
function AssetBundleManager.SetDevelopmentAssetBundleServer() end

---Two results: the loaded bundle record (or nil) and the download error (or nil); pass nil for the second argument.
---@param assetBundleName string
---@param error? any
---@return LoadedAssetBundle
---@return string
function AssetBundleManager.GetLoadedAssetBundle(assetBundleName, error) end

---Whether the bundle is loaded.
---@param assetBundleName string
---@return boolean
function AssetBundleManager.IsAssetBundleDownloaded(assetBundleName) end

---Loads the manifest bundle "PublishAssets" from the patch data directory or the packaged content; an operation to wait on.
---@return AssetBundleLoadOperation
---@overload fun(manifestAssetBundleName: string): AssetBundleLoadOperation
function AssetBundleManager.Initialize() end

---Unloads the bundle with its objects at once (and drops the manifest with its bundle).
---@param assetBundleName string
function AssetBundleManager.Unload(assetBundleName) end

---Gives back one reference of the bundle and of each dependency; the last unloads it.
---@param assetBundleName string
function AssetBundleManager.UnloadAssetBundle(assetBundleName) end

---Loads the bundle (with its dependencies) and one asset; an operation to wait on with coroutine.www.
---@param assetBundleName string
---@param assetName string
---@param type? table|string
---@return AssetBundleLoadOperation
function AssetBundleManager.LoadAssetAsync(assetBundleName, assetName, type) end

---The same for an asset's sub-assets (the sprites of a sheet).
---@param assetBundleName string
---@param assetName string
---@param type? table|string
---@return AssetBundleLoadOperation
function AssetBundleManager.LoadSubAssetAsync(assetBundleName, assetName, type) end

---Loads a scene of the bundle; an operation.
---@param assetBundleName string
---@param levelName string
---@param isAdditive boolean
---@return AssetBundleLoadOperation
function AssetBundleManager.LoadLevelAsync(assetBundleName, levelName, isAdditive) end

---Loads a node template and calls action(template) (nil when missing).
---@param assetBundleName string
---@param assetName string
---@param action function
function AssetBundleManager:LoadAsyncPrefab(assetBundleName, assetName, action) end

---Loads a sprite of a sheet and calls action(sprite).
---@param assetBundleName string
---@param assetName string
---@param spriteName string
---@param action function
function AssetBundleManager:LoadAsyncSprite(assetBundleName, assetName, spriteName, action) end

---Starts loading a template without a callback (it is then loaded and counted).
---@param assetBundleName string
---@param assetName string
function AssetBundleManager:LoadPrefab(assetBundleName, assetName) end

---The stepped task that loads an asset and calls action(asset), not yet run: task:Start() or coroutine.www(task).
---@param assetBundleName string
---@param assetName string
---@param action function
---@param type? table|string
---@return SteppedTask
function AssetBundleManager:OnLoadAssetBundle(assetBundleName, assetName, action, type) end

---The same for a sprite of a sheet.
---@param assetBundleName string
---@param assetName string
---@param spriteName string
---@param action function
---@param type? table|string
---@return SteppedTask
function AssetBundleManager:OnLoadAssetBundleMultipleSprite(assetBundleName, assetName, spriteName, action, type) end

---Runs OnCallBack(action)'s task at once: action() in the next frame.
---@param action function
function AssetBundleManager:AsyncCallBack(action) end

---The stepped task that calls action() after one frame, not yet run.
---@param action function
---@return SteppedTask
function AssetBundleManager:OnCallBack(action) end

---Node templates from asset bundles for scripts: queued per bundle, reference-counted, with dependencies. Bundle names are lower-cased (except "PublishAssets").
---@class ResourceManager : Behaviour
ResourceManager = {}

---Sets the search paths (data directory, then the patch data directory, then the packaged content) and loads the manifest; initOK() once it is stored. Call it before loading.
---@param manifestName string
---@param initOK function
function ResourceManager:Initialize(manifestName, initOK) end

---Loads one node template of the bundle (after its dependencies); func(objects) gets an array of one.
---@param abName string
---@param assetName string
---@param func function
---@overload fun(self: ResourceManager, abName: string, assetNames: string[], func: function)
function ResourceManager:LoadPrefab(abName, assetName, func) end

---The same with a Lua function, called once and then released.
---@param abName string
---@param assetNames string[]
---@param func function
function ResourceManager:LoadLuaPrefab(abName, assetNames, func) end

---Gives back one reference of the bundle and one of each recorded dependency; at 0 the bundle goes with its objects.
---@param abName string
function ResourceManager:UnloadAssetBundle(abName) end

---A built-in resource by path ("PanelLoading"), or nil.
---@param name string
---@return Object
function ResourceManager.ResourceLoad(name) end

---A smooth curve through the CurvePoint nodes under it; scripts pass it on (a tween's curve).
---@class Curve : Behaviour
Curve = {}

---A point of a Curve, one per child node.
---@class CurvePoint : Behaviour
CurvePoint = {}

---What a TvScrollRect's content does at its edges.
---@class MovementType
---@field Unrestricted MovementType It may move anywhere. (read-only)
---@field Elastic MovementType It may be pulled past an edge and springs back. (read-only)
---@field Clamped MovementType It never leaves its bounds. (read-only)
MovementType = {}

---The recycling scroll view: drags, flicks and wheels its content and keeps a small pool of items that it rebinds as they scroll.
---@class TvScrollRect : UIBehaviour
---@field onCenter function onCenter(index): the item now at the view centre (one-based).
---@field createCallback function createCallback(item, slot): each pooled clone as it is made (one-based slot).
---@field changeCallback function changeCallback(item, index): an item bound to data index (one-based).
---@field content RectTransform The moving child; without it the list does nothing.
---@field horizontal boolean Content may move along x (default false).
---@field vertical boolean Content may move along y (default true).
---@field movementType MovementType Unrestricted, Elastic (the default) or Clamped: what happens at the edges.
---@field elasticity number Seconds the elastic return takes to settle (default 0.1).
---@field inertia boolean The content coasts after release (default true).
---@field decelerationRate number Fraction of the velocity left after one second of coasting (default 0.135).
---@field scrollSensitivity number Multiplier of wheel deltas (default 1).
---@field viewport RectTransform The clipping rect; empty means the list's own rect.
---@field DebugMode boolean Stored only.
---@field itemTemplate any The node (or node template) cloned for each pooled item; needs a UI rect.
---@field itemSpace Vector2 Gap between items: x between columns, y between rows.
---@field totalCount integer Number of data items; call RefreshList after changing it.
---@field itemNumber integer Items per line across the list (at least 1).
---@field centerOnChild boolean At rest, glide until the nearest item sits in the view centre.
---@field padding Vector2 Leading margin of the grid (the component across the list is computed).
---@field velocity Vector2 The content's velocity, in local units per second.
---@field normalizedPosition Vector2 (horizontal, vertical) normalized position; set x first, then y.
---@field horizontalNormalizedPosition number 0 with the content's left edge at the view's, 1 at its right; a move of 0.01 or less is ignored.
---@field verticalNormalizedPosition number 0 with the content's bottom at the view's bottom, 1 at its top; a move of 0.01 or less is ignored.
---@field minWidth number The layout answer: -1. (read-only)
---@field preferredWidth number The layout answer: -1. (read-only)
---@field flexibleWidth number The layout answer: -1 unless changed in C++. (read-only)
---@field minHeight number The layout answer: -1. (read-only)
---@field preferredHeight number The layout answer: -1. (read-only)
---@field flexibleHeight number The layout answer: -1. (read-only)
---@field layoutPriority integer The layout answer: -1. (read-only)
TvScrollRect = {}

---At the post-layout stage: measures the bounds and takes them as the last reported.
---@param stage integer
function TvScrollRect:Rebuild(stage) end

---Nothing.
function TvScrollRect:LayoutComplete() end

---Nothing.
function TvScrollRect:GraphicUpdateComplete() end

---Active and enabled with a content: without one, input and the frame step do nothing.
---@return boolean
function TvScrollRect:IsActive() end

---Velocity (0, 0): a coasting list stops where it is.
function TvScrollRect:StopMovement() end

---Moves by the wheel delta times scrollSensitivity; never coasts.
---@param eventData PointerEventData
function TvScrollRect:OnScroll(eventData) end

---A left press: stops a coasting list.
---@param eventData PointerEventData
function TvScrollRect:OnInitializePotentialDrag(eventData) end

---A left drag starts: the content follows the pointer from here.
---@param eventData PointerEventData
function TvScrollRect:OnBeginDrag(eventData) end

---The drag ends; the list coasts or springs back from here.
---@param eventData PointerEventData
function TvScrollRect:OnEndDrag(eventData) end

---Moves the content with the pointer, with resistance past an elastic edge.
---@param eventData PointerEventData
function TvScrollRect:OnDrag(eventData) end

---Nothing.
function TvScrollRect:CalculateLayoutInputHorizontal() end

---Nothing.
function TvScrollRect:CalculateLayoutInputVertical() end

---Clears the driven-rect tracker.
function TvScrollRect:SetLayoutHorizontal() end

---Measures the view and content bounds (the content not grown to the view).
function TvScrollRect:SetLayoutVertical() end

---Sets the item after the centred one as the destination; returns its index (at most totalCount).
---@return integer
function TvScrollRect:Next() end

---Sets the item before the centred one as the destination; returns its index (at least 1).
---@return integer
function TvScrollRect:Previous() end

---Builds the pool on first use, jumps so data index topIdx (zero-based) heads the view, sizes the content for totalCount and rebinds every item. Raises an error, making nothing, for a missing or unfit template, content or viewport, or a pool over 10000 items.
---@param topIdx? integer
function TvScrollRect:RefreshList(topIdx) end

---The recycling step (the value is ignored); the list runs it when it moves.
---@param value Vector2
function TvScrollRect:handleScrollRectValueChange(value) end

---Moves its node along a Curve, facing a target or the way it travels.
---@class TweenCurve : UITweener
---@field curve Curve The path.
---@field lookAtTarget Transform When set, the node turns to face this transform.
---@field lookAtDirection boolean Without a target: face along the curve.
---@field softLook boolean Turn gradually instead of at once.
---@field lookStrength number Turning rate of the soft look, per second (default 2).
TweenCurve = {}

---Places the node at curve parameter t (0..1) and turns it.
---@param t number
function TweenCurve:UpdateCurve(t) end

---Counts the number on the Text of its node from `from` to `to` (whole numbers round up).
---@class TweenNumber : UITweener
---@field from number The number at the start.
---@field to number The number at the end.
---@field isInteger boolean Whole numbers (rounded up) instead of two decimals (default true).
---@field value number The number the label shows (0 when it is not one); setting it writes the label.
TweenNumber = {}

---from = value.
function TweenNumber:SetStartToCurrentValue() end

---to = value.
function TweenNumber:SetEndToCurrentValue() end

---A reel: its items scroll down by scrollCount items, each wrapping to the top with a new index.
---@class TweenScrollItem : UITweener
---@field from Vector3 Local position of the bottom slot (x and z shared by every item).
---@field scrollCount integer How many items the reel advances over the whole tween.
---@field space integer Gap between items.
---@field itemSize integer Item height.
---@field items Transform[] The item transforms, item 1 at the top of the reel.
---@field onChange TweenItemCallback|function Called as onChange(item, index) when an item gets a new index (counting from 0).
TweenScrollItem = {}

---Spins from the start of the step count; a reel without items does not play.
function TweenScrollItem:PlayForward() end

---Plays the tweens on its node and below that carry its group number together.
---@class TweenGroup : Behaviour
---@field tweenGroup integer The group number collected, once, when the group is created.
---@field children UITweener[] The collected tweens, in hierarchy order.
TweenGroup = {}

---ResetToBeginning on every tween of the group.
function TweenGroup:ResetToBeginning() end

---PlayForward on every tween of the group.
function TweenGroup:PlayForward() end

---PlayReverse on every tween of the group.
function TweenGroup:PlayReverse() end

---Stop on every tween of the group.
function TweenGroup:Stop() end

---A dressable character: skinned parts merged into one body mesh on a shared skeleton, other parts mounted under named roots.
---@class GCharacter : Behaviour
---@field boneRoot Transform Root transform of the shared skeleton.
---@field faceRoot Transform Where a FACE part hangs.
---@field hairRoot Transform Where HAIR and HEAD parts hang.
---@field wingRoot Transform Where a WING part hangs.
---@field earRoot Transform Where an EAR part hangs.
---@field neckRoot Transform Where a NECK part hangs.
---@field handRoots Transform[] The hand transforms a HAND part's loc picks (two entries unless authored).
---@field cameraRoot Transform A transform kept for the scripts; the character does not use it.
---@field rootSMR SkinnedMeshRenderer The body's SkinnedMeshRenderer; Combine gives it the dressed mesh.
---@field effects Node[] Nodes ShowEffect and HideEffect switch on and off.
GCharacter = {}

---Reads the skeleton and the body; call it before anything else. Called again, it forgets the worn parts and takes off the bones and effects they brought.
function GCharacter:Init() end

---Wears go (a node template) as part (a GCharacterPart number); loc picks the hand root for HAND, -1 puts the item at the character's position. Skinned parts show after Combine.
---@param name string
---@param part integer
---@param loc integer
---@param go Object
function GCharacter:AddPart(name, part, loc, go) end

---Takes off the part in that slot, with the bones and effects it brought.
---@param part integer
function GCharacter:RemovePart(part) end

---Rebuilds the body mesh from the body and every worn skinned part.
function GCharacter:Combine() end

---The mounted face, or nil.
---@return Node
function GCharacter:GetFace() end

---Switches the effects the worn parts brought on or off.
---@param visible boolean
function GCharacter:SetVisiblePartEffect(visible) end

---Shows or hides the character with its part effects, hand item and free mounts.
---@param visible boolean
function GCharacter:SetVisible(visible) end

---Switches every node of effects on.
function GCharacter:ShowEffect() end

---Switches every node of effects off.
function GCharacter:HideEffect() end

---Sends sendMsg("MSG_ANIM_STATE", str); the character's animation events call it.
---@param str string
function GCharacter:OnCallAnim(str) end

---The part numbers of GCharacter.AddPart and RemovePart.
---@class GCharacterPart
---@field FACE integer A face, under faceRoot (10). (read-only)
---@field HAIR integer Hair, under hairRoot (11). (read-only)
---@field DRESS integer A dress, merged into the body (12). (read-only)
---@field UPPER integer An upper garment, merged into the body (13). (read-only)
---@field LOWER integer A lower garment, merged into the body (14). (read-only)
---@field SLEEVE integer Sleeves, merged into the body (15). (read-only)
---@field SOCKS integer Socks, merged into the body (16). (read-only)
---@field SHOES integer Shoes, merged into the body (17). (read-only)
---@field WING integer Wings, under wingRoot (18). (read-only)
---@field HEAD integer Headwear, under hairRoot (19). (read-only)
---@field EAR integer Ear wear, under earRoot (20). (read-only)
---@field NECK integer Neck wear, under neckRoot (21). (read-only)
---@field HAND integer A hand item, under handRoots[loc] or free (22). (read-only)
---@field BG integer A background, free at the character's position (23). (read-only)
---@field EFFECT integer An effect, free at the character's position (24). (read-only)
---@field LENGTH integer The end marker, not a part (25). (read-only)
GCharacterPart = {}

---The part numbers of GCharacter.AddPart and RemovePart.
---@return GCharacterPart
function GCharacterPart.New() end

---The character stage's camera rig: eases its yaw to a chosen angle or by the gyroscope's tilt.
---@class GStageCamera : Behaviour
---@field minRot number The lowest yaw in degrees, the left position.
---@field maxRot number The highest yaw in degrees, the right position.
---@field centerRot number The yaw of the centre position.
---@field isGyro boolean Whether the gyroscope steers the yaw.
GStageCamera = {}

---Lets the gyroscope steer the yaw (clamped to minRot..maxRot).
function GStageCamera:StartGyro() end

---Stops gyroscope steering.
function GStageCamera:StopGyro() end

---Turns to centerRot.
function GStageCamera:LookCenter() end

---Turns to minRot.
function GStageCamera:LookLeft() end

---Turns to maxRot.
function GStageCamera:LookRight() end

---Turns to rot degrees; not clamped. A rot that is not a finite number is refused with a warning.
---@param rot number
function GStageCamera:SetRotation(rot) end

---A timeline of actions on a node: moves targets along curves, shows and hides them, changes the time scale and sends messages (CUTSCENE_START, CUTSCENE_END, CUTSCENE_TALK, CUTSCENE_SOUND).
---@class Cutscene : Behaviour
---@field totalTime number The length of a run in seconds.
---@field playOnStart boolean Reset and play before the first frame.
---@field playEndDestroy boolean Destroy the node on Stop.
---@field sendMsg boolean Whether CUTSCENE_START and CUTSCENE_END are sent.
---@field actions CutsceneAction[] The actions: {name, actionType, param, startTime, target} records. Reading gives a copy; assign the whole list to change them.
---@field sortList boolean A request to the authoring tool; no effect in the game.
Cutscene = {}

---Marks every action not started and sets the clock to 0; stops without a message.
function Cutscene:Reset() end

---Starts a run (CUTSCENE_START) unless one is going; actions that already ran stay started.
function Cutscene:Play() end

---Ends a run: restores the time scale of its start and sends CUTSCENE_END; destroys the node when playEndDestroy is set.
function Cutscene:Stop() end

---Takes a 1152 x 2048 picture with its camera, stamps the watermarks and saves it to the gallery.
---@class ShareCamera : Behaviour
---@field camera Camera The camera that takes the picture; it renders into the component's own target.
---@field markTexture Texture2D The top-left watermark; only its fully opaque pixels are copied.
---@field markTexture2 Texture2D The bottom-right watermark; only its fully opaque pixels are copied.
ShareCamera = {}

---Takes, marks and saves a picture as DCIM/Camera/FM<time>.png beside the data directory; raises an error when the file cannot be written.
function ShareCamera:SaveImage() end

---A director camera: cuts between viewpoints every interval seconds, eases its look onto the target and sets the field of view by distance.
---@class CameraSwitcher : Behaviour
---@field targetName string A name kept for the scripts.
---@field points Node[] The viewpoint nodes; the first is used first. Reading gives a copy; assign the whole list to change it.
---@field interval number Seconds between cuts.
---@field stability number The chance (0..1) that a cut looks straight at the target.
---@field rotationSpeed number Per second: how fast the look point closes on the target.
---@field minDistance number Viewpoints this close to the target are not chosen.
---@field fovCurve AnimationCurve Vertical field of view in degrees by distance to the target.
---@field autoChange boolean Start cutting before the first frame.
---@field target Node The subject.
CameraSwitcher = {}

---Cuts to the viewpoint; looks straight at the target when forceStable (or by the stability chance).
---@param destination Node
---@param forceStable boolean
function CameraSwitcher:ChangePosition(destination, forceStable) end

---Cuts to points[1] (the first viewpoint).
function CameraSwitcher:SetFirstPoint() end

---Starts cutting: the first viewpoint, then a different one every interval seconds.
function CameraSwitcher:StartAutoChange() end

---Stops the automatic cuts.
function CameraSwitcher:StopAutoChange() end

---A pointer handler: function(go, eventData); combine with + and -.
---@class VoidPointerDelegate
VoidPointerDelegate = {}

---A pointer handler: function(go, eventData); combine with + and -.
---@param handlers? VoidPointerDelegate|function
---@return VoidPointerDelegate|function
function VoidPointerDelegate.New(handlers) end

---A selection handler: function(go, eventData); combine with + and -.
---@class VoidBaseDelegate
VoidBaseDelegate = {}

---A selection handler: function(go, eventData); combine with + and -.
---@param handlers? VoidBaseDelegate|function
---@return VoidBaseDelegate|function
function VoidBaseDelegate.New(handlers) end

---The pointer handlers of a UI node: eleven fields of combinable functions (+ and -).
---@class UIEventListener
---@field onClick VoidPointerDelegate|function VoidPointerDelegate: a press and release on the node.
---@field onDown VoidPointerDelegate|function VoidPointerDelegate: the pointer pressed on the node.
---@field onUp VoidPointerDelegate|function VoidPointerDelegate: the pointer released after a press on the node.
---@field onEnter VoidPointerDelegate|function VoidPointerDelegate: the pointer enters the node's area.
---@field onExit VoidPointerDelegate|function VoidPointerDelegate: the pointer leaves it.
---@field onSelect VoidBaseDelegate|function VoidBaseDelegate: the node becomes the selected UI object.
---@field onCancel VoidBaseDelegate|function VoidBaseDelegate: the cancel input while the node is selected.
---@field onScroll VoidPointerDelegate|function VoidPointerDelegate: the mouse wheel over the node.
---@field onBeginDrag VoidPointerDelegate|function VoidPointerDelegate: a drag starts on the node.
---@field onDrag VoidPointerDelegate|function VoidPointerDelegate: each drag movement.
---@field onEndDrag VoidPointerDelegate|function VoidPointerDelegate: the drag ends.
UIEventListener = {}

---The listener of go, added first when it has none.
---@param go Node
---@return UIEventListener
function UIEventListener.Get(go) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnPointerClick(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnPointerDown(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnPointerUp(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnPointerEnter(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnPointerExit(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData BaseEventData
function UIEventListener:OnSelect(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData BaseEventData
function UIEventListener:OnCancel(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnScroll(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnBeginDrag(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnDrag(eventData) end

---Calls the matching handler with (node, eventData), if set.
---@param eventData PointerEventData
function UIEventListener:OnEndDrag(eventData) end

---An invisible hit area: draws nothing, yet catches pointer events in its rect.
---@class TvEmpty4Raycast : MaskableGraphic
TvEmpty4Raycast = {}

---The game's on/off control; its group keeps one member on.
---@class TvToggle : Selectable
---@field toggleTransition ToggleTransition None or Fade: how state changes are shown.
---@field graphic RectTransform The root of the on-visuals: every UI graphic on and under it fades.
---@field group any The exclusive group (not visible to scripts): leaves the old, joins the new.
---@field isOn boolean The state; setting it raises onValueChanged when it changes.
---@field onValueChanged ToggleEvent The ToggleEvent raised with the new state; assign another toggle's to share its listeners.
TvToggle = {}

---Nothing: the toggle has no rebuild step.
---@param stage integer
function TvToggle:Rebuild(stage) end

---Nothing.
function TvToggle:LayoutComplete() end

---Nothing.
function TvToggle:GraphicUpdateComplete() end

---A left click flips the toggle (when active and interactable).
---@param eventData PointerEventData
function TvToggle:OnPointerClick(eventData) end

---Flips the toggle (when active and interactable).
---@param eventData BaseEventData
function TvToggle:OnSubmit(eventData) end

---A lightweight switch showing one of two nodes; reports changes to OnChange.
---@class SimpleToggle : TvEmpty4Raycast
---@field onImage Node Shown while on.
---@field offImage Node Shown while off.
---@field isOn boolean The state (writing it changes no image).
---@field group SimpleToggleGroup The exclusive group (not visible to scripts).
---@field OnChange function function(isOn): called on clicks and ChangeValue.
SimpleToggle = {}

---Sets the state and the images: no callback, no group.
---@param isOn boolean
function SimpleToggle:SetValue(isOn) end

---Sets the state and the images, then calls OnChange; no group.
---@param isOn boolean
function SimpleToggle:ChangeValue(isOn) end

---A click: flips the toggle, or in a group turns it on.
function SimpleToggle:TurnOn() end

---Finds, places over and presses UI elements for the tutorial scripts.
---@class TvGuideHelper : Behaviour
---@field guideRoot Transform The root under which elements are looked up by path.
---@field uiCamera Camera The camera of the overlay's canvas.
TvGuideHelper = {}

---Whether guideRoot has a descendant at the path uiName.
---@param uiName string
---@return boolean
function TvGuideHelper:uiExists(uiName) end

---The element at uiName under guideRoot, else the first active node of that name or path; nil.
---@param uiName string
---@return Transform
function TvGuideHelper:findUi(uiName) end

---Where a child of trans covers the element (camera renders it; default uiCamera); (0, 0) if none.
---@param uiName string
---@param trans RectTransform
---@param camera? Camera
---@return Vector2
function TvGuideHelper:getUiPosition(uiName, trans, camera) end

---Presses the element's button, toggle or listener for the player.
---@param uiName string
function TvGuideHelper:tryClick(uiName) end

---onDown of the element's listener now, onUp next frame.
---@param uiName string
function TvGuideHelper:tryDown(uiName) end

---Reveals a label's text token by token; a colour run is one token.
---@class TypeWriterEffect : Behaviour
---@field charsPerSecond number Seconds between two steps (0.05: twenty a second).
TypeWriterEffect = {}

---Cuts text into tokens (a colour run is one) and starts the reveal.
---@param text string
function TypeWriterEffect:SetText(text) end

---Whether a reveal is running.
---@return boolean
function TypeWriterEffect:IsActive() end

---The next step shows the whole text and finishes.
function TypeWriterEffect:ShowAll() end

---Shows the first count nodes of a row.
---@class NodeBar : Behaviour
---@field width integer Spacing of the shown items along x; negative leaves them where they are.
---@field count integer How many are shown.
---@field items Node[] The row of nodes.
NodeBar = {}

---Shows the first value items (at most all) and hides the rest.
---@param value integer
function NodeBar:SetCount(value) end

---Shows one sprite of a list on the node's image, by index.
---@class SpriteSwitcher : Behaviour
---@field nativeSize boolean Resize the image to the sprite's own size after switching.
---@field sprites Sprite[] The pictures, as sprites.
---@field index integer Stored only.
SpriteSwitcher = {}

---Shows sprite i (zero-based); a negative i hides the image.
---@param i integer
function SpriteSwitcher:SwitchSprite(i) end

---A cheap full-screen blur on a camera: the picture shrunk to about 512 pixels high, blurred twice.
---@class RapidBlurEffect : Behaviour
---@field BlurSize number The blur strength, 0..2; 0 is a plain copy.
RapidBlurEffect = {}

---Animates BlurSize from `from` to `target` over `time` seconds of game time (it waits while Time.timeScale is 0: blur, then pause); replaces a running one.
---@param from number
---@param target number
---@param time number
function RapidBlurEffect:AnimSetBlurSize(from, target, time) end

---Drops the blur material at once; it is made again when next needed.
function RapidBlurEffect:OnDisable() end

---A full-screen motion blur on a camera, drawn while startBlur is set.
---@class MotionBlurEffects : Behaviour
---@field CurShader Shader The blur's shader (default "Hidden/MotionBlur").
---@field IterationNumber number Samples per pixel, 5..50.
---@field Intensity number The blur's length as a share of the way to its centre, -0.5..0.5.
---@field OffsetX number The blur centre's x in the picture (0..1 across).
---@field OffsetY number The blur centre's y in the picture (0..1 up).
---@field startBlur boolean Whether the blur is drawn; otherwise the picture passes through. Cleared before the component's first frame: set it from the frame after the camera appears.
MotionBlurEffects = {}

---Turns its camera into a shadow projector: the camera's image and matrix go to a projector's material.
---@class ShadowMapCamera : Behaviour
ShadowMapCamera = {}

---With a projector: its material gets "_ShadowTex" (the camera's 1024 x 1024 image) and "ShadowMatrix" (world to that image), taken now. With nil: detaches it, its material keeps the values.
---@param p Projector
function ShadowMapCamera:SetProjector(p) end

---Baked lightmaps of an instantiated template, installed after the scene's own.
---@class PrefabLightmapData : Behaviour
---@field autoSet boolean Install the lightmaps on start and clear the scene's lightmaps when destroyed.
PrefabLightmapData = {}

---Adds the template's lightmaps to the scene's (once) and points its renderers at them.
function PrefabLightmapData:SetLightmapping() end

---Empties the scene's lightmap list.
function PrefabLightmapData:ClearLightmapping() end

---A testers' readout of the frame rate, memory and processors, drawn in red in the top-left corner.
---@class ShowFps : Behaviour
---@field f_UpdateInterval number Seconds of real time per frame-rate measurement (default 0.5).
---@field str string Shown after "FPS:" instead of the rate while not empty; shared by every ShowFps.
ShowFps = {}

