{
  "name": "Hidden/MotionBlur",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_IterationNumber", "type": "range", "range": [5, 50], "default": 15},
    {"name": "_Value", "type": "range", "range": [-0.5, 0.5], "default": 0.125},
    {"name": "_Value2", "type": "range", "range": [-2, 2], "default": 0.5},
    {"name": "_Value3", "type": "range", "range": [-2, 2], "default": 0.5},
    {"name": "_ScreenResolution", "type": "vector", "default": [1, 1, 0, 0]}
  ],
  "passes": [{"name": "Radial", "vertex": "vertex", "fragment": "fragment", "zTest": "Always", "zWrite": false, "cull": "Off"}]
}
--- vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
out vec2 v_uv;
void main() {
    v_uv = a_TexCoord0;
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
// A zoom blur: _IterationNumber samples along the line from each pixel towards the centre
// (_Value2, _Value3) in uv, reaching _Value of the way there (negative: away from it). The samples
// start a fraction of a step later on alternate pixels (_ScreenResolution gives the pixel grid),
// which turns the banding of few samples into fine noise.
uniform sampler2D _MainTex;
uniform float _IterationNumber;
uniform float _Value;
uniform float _Value2;
uniform float _Value3;
uniform vec4 _ScreenResolution;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    int count = int(clamp(_IterationNumber, 1.0, 64.0));
    vec2 centre = vec2(_Value2, _Value3);
    vec2 toCentre = (centre - v_uv) * _Value;
    vec2 pixel = floor(v_uv * _ScreenResolution.xy);
    float jitter = mod(pixel.x + pixel.y, 2.0) * 0.5;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 64; ++i) {
        if (i >= count) {
            break;
        }
        float t = (float(i) + jitter) / float(count);
        sum += texture(_MainTex, v_uv + toCentre * t);
    }
    fragColor = sum / float(count);
}
