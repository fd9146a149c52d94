{
  "name": "Paint/Clear",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"}
  ],
  "passes": [{"name": "Clear", "vertex": "vertex", "fragment": "fragment",
              "zTest": "Always", "zWrite": false, "cull": "Off"}]
}
--- common
// Wipes a paint canvas to blank paper: opaque white, so brush stamps blended onto it keep their
// colours exactly (no dark fringes from a transparent background).
--- vertex
in vec3 a_Position;
void main() {
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
