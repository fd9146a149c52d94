{
  "name": "Effects/RimLight",
  "queue": "Geometry",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [1, 1, 1, 1]},
    {"name": "_RimColor", "type": "color", "default": [0, 0, 0, 1]},
    {"name": "_RimWidth", "type": "range", "range": [0, 1], "default": 0}
  ],
  "passes": [{"name": "Forward", "vertex": "vertex", "fragment": "fragment"}]
}
--- common
// Lambert lighting plus a rim: surfaces seen edge-on glow in _RimColor. _RimWidth 0 gives no rim;
// towards 1 the glow reaches further in from the silhouette. Skinned meshes go through the bones.
--- vertex
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_TexCoord0;
uniform vec4 _MainTex_ST;
out vec2 v_uv;
out vec3 v_normal;
out vec3 v_toEye;
void main() {
    mat4 skin = tv_SkinMatrix();
    vec4 world = tv_ObjectToWorld * skin * vec4(a_Position, 1.0);
    v_normal = normalize(mat3(tv_ObjectToWorld) * mat3(skin) * a_Normal);
    v_toEye = tv_WorldSpaceCameraPos - world.xyz;
    v_uv = a_TexCoord0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tv_MatrixVP * world;
}
--- fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _RimColor;
uniform float _RimWidth;
in vec2 v_uv;
in vec3 v_normal;
in vec3 v_toEye;
out vec4 fragColor;
void main() {
    vec3 normal = normalize(v_normal);
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
    float diffuse = max(dot(normal, tv_LightDirection.xyz), 0.0);
    vec3 lit = albedo.rgb * (tv_AmbientColor.rgb + tv_LightColor.rgb * diffuse);
    float facing = 1.0 - clamp(dot(normal, normalize(v_toEye)), 0.0, 1.0);
    float rim = _RimWidth > 0.0 ? smoothstep(1.0 - _RimWidth, 1.0, facing) : 0.0;
    fragColor = vec4(lit + _RimColor.rgb * rim, albedo.a);
}
