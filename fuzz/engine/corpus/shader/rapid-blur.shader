{
  "name": "Hidden/RapidBlur",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_blurSize", "type": "range", "range": [0, 2], "default": 0.5}
  ],
  "passes": [
    {"name": "Horizontal", "vertex": "horizontal", "fragment": "fragment", "zTest": "Always", "zWrite": false, "cull": "Off"},
    {"name": "Vertical", "vertex": "vertical", "fragment": "fragment", "zTest": "Always", "zWrite": false, "cull": "Off"}
  ]
}
--- horizontal
// One direction of a separable Gaussian: the step between taps is _blurSize texels along x.
in vec3 a_Position;
in vec2 a_TexCoord0;
uniform vec4 _MainTex_TexelSize;
uniform float _blurSize;
out vec2 v_uv;
out vec2 v_step;
void main() {
    v_uv = a_TexCoord0;
    v_step = vec2(_MainTex_TexelSize.x * _blurSize, 0.0);
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- vertical
in vec3 a_Position;
in vec2 a_TexCoord0;
uniform vec4 _MainTex_TexelSize;
uniform float _blurSize;
out vec2 v_uv;
out vec2 v_step;
void main() {
    v_uv = a_TexCoord0;
    v_step = vec2(0.0, _MainTex_TexelSize.y * _blurSize);
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
// Seven taps of a Gaussian (sigma about 1.5 steps), weights summing to 1.
uniform sampler2D _MainTex;
in vec2 v_uv;
in vec2 v_step;
out vec4 fragColor;
void main() {
    const float w0 = 0.266;
    const float w1 = 0.213;
    const float w2 = 0.110;
    const float w3 = 0.044;
    vec4 sum = texture(_MainTex, v_uv) * w0;
    sum += (texture(_MainTex, v_uv + v_step) + texture(_MainTex, v_uv - v_step)) * w1;
    sum += (texture(_MainTex, v_uv + 2.0 * v_step) + texture(_MainTex, v_uv - 2.0 * v_step)) * w2;
    sum += (texture(_MainTex, v_uv + 3.0 * v_step) + texture(_MainTex, v_uv - 3.0 * v_step)) * w3;
    fragColor = sum;
}
