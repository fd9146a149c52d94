{
  "name": "Unlit/Color",
  "queue": "Geometry",
  "properties": [
    {"name": "_Color", "type": "color", "default": [1, 1, 1, 1]}
  ],
  "passes": [{"name": "Unlit", "vertex": "vertex", "fragment": "fragment"}]
}
--- vertex
in vec3 a_Position;
void main() {
    gl_Position = tv_MatrixMVP * tv_SkinMatrix() * vec4(a_Position, 1.0);
}
--- fragment
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    fragColor = _Color;
}
