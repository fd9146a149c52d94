{
  "name": "Effects/ShadowProjector",
  "queue": "Transparent",
  "properties": [
    {"name": "_ShadowTex", "type": "texture", "default": "white"},
    {"name": "ShadowMatrix", "type": "matrix"},
    {"name": "_ShadowStrength", "type": "range", "range": [0, 1], "default": 0.6},
    {"name": "_ShadowBias", "type": "float", "default": 0.003},
    {"name": "_ShadowNormalOffset", "type": "float", "default": 0.02},
    {"name": "_ShadowSoftness", "type": "range", "range": [0, 32], "default": 1}
  ],
  "passes": [{
    "name": "Multiply", "vertex": "vertex", "fragment": "fragment",
    "blend": ["DstColor", "Zero"], "zWrite": false, "zTest": "LEqual", "colorMask": "RGB"
  }]
}
--- common
// A projector's material that lays a shadow camera's shadow over the surfaces the projector
// reaches: "ShadowMatrix" carries a world point into the shadow camera's clip space, "_ShadowTex"
// holds that camera's depths (Effects/ShadowCaster). Points behind a caster are multiplied by
// 1 - _ShadowStrength; sixteen depth taps _ShadowSoftness texels apart soften the edge. The point is
// looked up _ShadowNormalOffset world units out along its normal, so faces edge-on to the camera do
// not speckle.
--- vertex
// The same position expression as the shaders that drew the surface, so the depth test matches.
in vec3 a_Position;
in vec3 a_Normal;
uniform mat4 ShadowMatrix;
uniform float _ShadowNormalOffset;
out vec4 v_shadow;
void main() {
    mat4 skin = tv_SkinMatrix();
    vec4 local = skin * vec4(a_Position, 1.0);
    vec3 normal = normalize(mat3(tv_ObjectToWorld) * mat3(skin) * a_Normal);
    v_shadow = ShadowMatrix * vec4((tv_ObjectToWorld * local).xyz + normal * _ShadowNormalOffset, 1.0);
    gl_Position = tv_MatrixMVP * local;
}
--- fragment
uniform highp sampler2D _ShadowTex;
uniform float _ShadowStrength;
uniform float _ShadowBias;
uniform float _ShadowSoftness;
in vec4 v_shadow;
out vec4 fragColor;

float StoredDepth(ivec2 texel, ivec2 size) {
    vec3 bytes = floor(texelFetch(_ShadowTex, clamp(texel, ivec2(0), size - 1), 0).rgb * 255.0 + 0.5);
    return (bytes.r * 65536.0 + bytes.g * 256.0 + bytes.b) / 16777215.0;
}

float Shadowed(vec4 projected) {
    if (projected.w <= 0.0) {
        return 0.0;
    }
    vec3 p = projected.xyz / projected.w * 0.5 + 0.5;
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
    fragColor = vec4(vec3(1.0 - _ShadowStrength * Shadowed(v_shadow)), 1.0);
}
