// The single-pass ceiling of the ray march, for the engine benchmark: the same rays as the
// engine's (its entry and direction targets) marched in one pass, every sample inside the ray and
// none past its end, no termination passes and no blending. What the engine's multi-pass march
// achieves is measured against this.

@parameters
uniform mat4 matWorldViewProj;
uniform sampler3D tVDS;
uniform sampler2D tEPT;
uniform sampler2D tDIR;
uniform float uWindowSize;
uniform float uDelta;
uniform float uIntensity;

@sampler tVDS filter=linear address=clamp
@sampler tEPT filter=point address=clamp
@sampler tDIR filter=point address=clamp

@vertex fanVS
layout(location = 0) in vec3 inPosition;
void main() { gl_Position = matWorldViewProj * vec4(inPosition, 1.0); }

@fragment singlePassFS
out vec4 outColour;
void main() {
    vec2 coord = gl_FragCoord.xy / uWindowSize;
    vec4 direction = texture(tDIR, coord);
    vec3 entry = texture(tEPT, coord).xyz;
    float sum = 0.0;
    int samples = direction.w > 0.0 ? int(direction.w / uDelta) : 0;
    for (int k = 0; k < samples; ++k) sum += texture(tVDS, entry + (float(k) + 0.5) * uDelta * direction.xyz).r;
    outColour = vec4(vec3(sum * uIntensity), 1.0);
}

@technique ceiling
pass 0 fanVS singlePassFS
