{
  "name": "Sprites/Default",
  "queue": "Transparent",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [1, 1, 1, 1]}
  ],
  "passes": [{
    "name": "Sprite", "vertex": "vertex", "fragment": "fragment",
    "blend": ["One", "OneMinusSrcAlpha"], "zWrite": false, "cull": "Off"
  }]
}
--- vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_TexCoord0;
uniform vec4 _Color;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_Color * _Color;
    v_uv = a_TexCoord0;
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
uniform sampler2D _MainTex;
in vec4 v_color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec4 color = texture(_MainTex, v_uv) * v_color;
    // Premultiplied, so edges of transparent sprites do not darken.
    fragColor = vec4(color.rgb * color.a, color.a);
}
