{
  "name": "Effects/SpeedLine",
  "queue": "Transparent",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [1, 1, 1, 1]}
  ],
  "passes": [{"name": "Add", "vertex": "vertex", "fragment": "fragment", "blend": ["SrcAlpha", "One"], "zWrite": false, "cull": "Off"}]
}
--- vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
in vec4 a_Color;
uniform vec4 _MainTex_ST;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_TexCoord0 * _MainTex_ST.xy + _MainTex_ST.zw;
    v_color = a_Color;
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
// Speed lines glow over the picture: added, weighted by their alpha and tint.
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * _Color * v_color;
}
