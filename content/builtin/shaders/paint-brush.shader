{
  "name": "Paint/Brush",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_BrushTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [0, 0, 0, 1]},
    {"name": "_Size", "type": "range", "range": [1, 1000], "default": 300},
    {"name": "_UV", "type": "vector", "default": [-1, -1, 0, 0]}
  ],
  "passes": [{"name": "Stamp", "vertex": "vertex", "fragment": "fragment",
              "blend": ["SrcAlpha", "OneMinusSrcAlpha", "One", "OneMinusSrcAlpha"],
              "zTest": "Always", "zWrite": false, "cull": "Off"}]
}
--- common
// One brush stamp: _BrushTex, tinted by _Color, _Size target pixels across, centred on _UV (0..1
// texture coordinates). The stamp blends onto the target, which is the canvas the pass reads
// from, so the canvas is never sampled (nor copied) per stamp; and since nothing outside the brush
// changes, the full-target quad is drawn shrunk onto the brush's square, so a stamp costs its own
// area rather than the whole canvas. _UV defaults off the canvas: a pass before any point has been
// placed leaves the canvas as it is.
--- vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
uniform float _Size;
uniform vec4 _UV;
out vec2 v_brushUv;
void main() {
    // The full-target quad spans 0..1 in position and uv alike.
    vec2 size = max(_Size, 1.0) / tv_ScreenParams.xy;
    v_brushUv = a_TexCoord0;
    gl_Position = tv_MatrixMVP * vec4(_UV.xy + (a_Position.xy - 0.5) * size, 0.0, 1.0);
}
--- fragment
uniform sampler2D _BrushTex;
uniform vec4 _Color;
in vec2 v_brushUv;
out vec4 fragColor;
void main() {
    fragColor = texture(_BrushTex, v_brushUv) * _Color;
}
