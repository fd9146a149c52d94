{
  "name": "Simple/Lit",
  "queue": "Geometry",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [1, 1, 1, 1]}
  ],
  "keywords": ["UNLIT"],
  "passes": [{"name": "Forward", "vertex": "vertex", "fragment": "fragment"}]
}
--- common
// Lambert lighting from the scene's one directional light and ambient colour, or the lightmap
// when the renderer has one; skinned meshes go through the bones (tv_SkinMatrix). With the
// keyword UNLIT the texture and colour are drawn as they are.
--- vertex
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_TexCoord0;
in vec2 a_TexCoord1;
uniform vec4 _MainTex_ST;
out vec2 v_uv;
out vec2 v_lightmapUv;
out vec3 v_normal;
void main() {
    mat4 skin = tv_SkinMatrix();
    vec4 world = tv_ObjectToWorld * skin * vec4(a_Position, 1.0);
    v_normal = normalize(mat3(tv_ObjectToWorld) * mat3(skin) * a_Normal);
    v_uv = a_TexCoord0 * _MainTex_ST.xy + _MainTex_ST.zw;
    v_lightmapUv = a_TexCoord1 * tv_LightmapST.xy + tv_LightmapST.zw;
    gl_Position = tv_MatrixVP * world;
}
--- fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_uv;
in vec2 v_lightmapUv;
in vec3 v_normal;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
#if defined(UNLIT)
    fragColor = albedo;
#elif defined(LIGHTMAP_ON)
    fragColor = vec4(albedo.rgb * texture(tv_Lightmap, v_lightmapUv).rgb, albedo.a);
#else
    float diffuse = max(dot(normalize(v_normal), tv_LightDirection.xyz), 0.0);
    fragColor = vec4(albedo.rgb * (tv_AmbientColor.rgb + tv_LightColor.rgb * diffuse), albedo.a);
#endif
}
