{
  "name": "Hidden/Internal-GUI",
  "queue": "Overlay",
  "passes": [{
    "name": "Gui", "vertex": "vertex", "fragment": "fragment",
    "blend": ["SrcAlpha", "OneMinusSrcAlpha", "One", "OneMinusSrcAlpha"],
    "zTest": "Always", "zWrite": false, "cull": "Off"
  }]
}
--- vertex
in vec3 a_Position;
in vec4 a_Color;
out vec4 v_color;
void main() {
    v_color = a_Color;
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
