{
  "name": "Hidden/BlitCopy",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"}
  ],
  "passes": [{"name": "Copy", "vertex": "vertex", "fragment": "fragment", "zTest": "Always", "zWrite": false, "cull": "Off"}]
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
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv);
}
