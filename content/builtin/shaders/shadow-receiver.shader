{
  "name": "Effects/ShadowReceiver",
  "queue": "Geometry",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [1, 1, 1, 1]},
    {"name": "_ShadowTex", "type": "texture", "default": "white"},
    {"name": "ShadowMatrix", "type": "matrix"},
    {"name": "_ShadowStrength", "type": "range", "range": [0, 1], "default": 0.6},
    {"name": "_ShadowBias", "type": "float", "default": 0.003},
    {"name": "_ShadowNormalOffset", "type": "float", "default": 0.02},
    {"name": "_ShadowSoftness", "type": "range", "range": [0, 32], "default": 1}
  ],
  "passes": [{"name": "Forward", "vertex": "vertex", "fragment": "fragment"}]
}
--- common
// A lit surface that takes a projected shadow: "ShadowMatrix" carries a world point into the shadow
// camera's clip space, "_ShadowTex" holds that camera's depths (Effects/ShadowCaster). A point
// farther from the camera than what the camera saw there is behind a caster and darkens by
// _ShadowStrength; sixteen depth taps _ShadowSoftness texels apart soften the edge. The point is
// looked up _ShadowNormalOffset world units out along its normal, so faces edge-on to the camera do
// not speckle. Outside the camera's view nothing darkens.
--- vertex
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_TexCoord0;
uniform vec4 _MainTex_ST;
uniform mat4 ShadowMatrix;
uniform float _ShadowNormalOffset;
out vec2 v_uv;
out vec3 v_normal;
out vec4 v_shadow;
void main() {
    mat4 skin = tv_SkinMatrix();
    vec4 world = tv_ObjectToWorld * skin * vec4(a_Position, 1.0);
    v_normal = normalize(mat3(tv_ObjectToWorld) * mat3(skin) * a_Normal);
    v_uv = a_TexCoord0 * _MainTex_ST.xy + _MainTex_ST.zw;
    v_shadow = ShadowMatrix * vec4(world.xyz + v_normal * _ShadowNormalOffset, 1.0);
    gl_Position = tv_MatrixVP * world;
}
--- fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform highp sampler2D _ShadowTex;
uniform float _ShadowStrength;
uniform float _ShadowBias;
uniform float _ShadowSoftness;
in vec2 v_uv;
in vec3 v_normal;
in vec4 v_shadow;
out vec4 fragColor;

float StoredDepth(ivec2 texel, ivec2 size) {
    vec3 bytes = floor(texelFetch(_ShadowTex, clamp(texel, ivec2(0), size - 1), 0).rgb * 255.0 + 0.5);
    return (bytes.r * 65536.0 + bytes.g * 256.0 + bytes.b) / 16777215.0;
}

// 0 in the light, 1 fully behind casters.
float Shadowed(vec4 projected) {
    if (projected.w <= 0.0) {
        return 0.0;
    }
    vec3 ndc = projected.xyz / projected.w;
    vec3 p = ndc * 0.5 + 0.5;
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) {
        return 0.0;
    }
    ivec2 size = textureSize(_ShadowTex, 0);
    vec2 texel = p.xy * vec2(size);
    float behind = 0.0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            vec2 offset = (vec2(float(x), float(y)) - 1.5) * _ShadowSoftness;
            behind += p.z - _ShadowBias > StoredDepth(ivec2(floor(texel + offset)), size) ? 1.0 : 0.0;
        }
    }
    return behind / 16.0;
}

void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
    float diffuse = max(dot(normalize(v_normal), tv_LightDirection.xyz), 0.0);
    vec3 lit = albedo.rgb * (tv_AmbientColor.rgb + tv_LightColor.rgb * diffuse);
    fragColor = vec4(lit * (1.0 - _ShadowStrength * Shadowed(v_shadow)), albedo.a);
}
