{
  "name": "Unlit/Texture",
  "queue": "Geometry",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"}
  ],
  "passes": [{"name": "Unlit", "vertex": "vertex", "fragment": "fragment"}]
}
--- vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
uniform vec4 _MainTex_ST;
out vec2 v_uv;
void main() {
    v_uv = a_TexCoord0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tv_MatrixMVP * tv_SkinMatrix() * vec4(a_Position, 1.0);
}
--- fragment
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv);
}
