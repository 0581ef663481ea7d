// ray_04: the effect that draws Kestrelix's radiograph. tools/fxbuild turns this text into
// "ray_04.fxo" beside the executable; the engine (src/engine/cDRR_Engine*) loads it, sets the
// parameters below by name and runs passes 0 to 6 of the first technique that links:
//   0 entry points   box front faces  -> entry target: the ray's entry, volume texture space
//                                         (alpha 0; the clear's alpha 1 marks a pixel without)
//   1 directions     box back faces   -> direction target: unit direction + length to the exit
//   2 sum march      collimator fan   -> accumulation target, added: 12 samples per pass
//   6 maximum march  collimator fan   -> accumulation target, maximum: 8 samples per pass
//   3 termination    collimator fan   -> depth only, for rays that ended before uStart
//   4 film           film quad        -> film target, linear
//   5 film + curve   film quad        -> film target, through the film curve tHD
// Distances along a ray are in volume texture space, where the march length 1.7321 spans the
// unit cube's diagonal. The engine sets every render state; no pass sets any.

@parameters
uniform mat4 matWorldViewProj;
uniform sampler3D tVDS;
uniform sampler2D tEPT;
uniform sampler2D tDIR;
uniform sampler2D tRES;
uniform sampler2D tHD;
uniform sampler2D tILS;
uniform float uWindowSize;
uniform float uIntensity;
uniform float uStart;
uniform float uDelta;
uniform vec4 uV1;
uniform vec4 uV2;
uniform vec4 uV3;
uniform vec4 uV4;
uniform vec4 uEye;  // the source in volume texture space (directions and marches)
uniform vec4 uFilmColourCast;

@sampler tVDS filter=linear address=clamp
@sampler tEPT filter=point address=clamp
@sampler tDIR filter=point address=clamp
@sampler tRES filter=point address=border
@sampler tHD filter=linear address=clamp
@sampler tILS filter=point address=clamp

@common
// The texel of an earlier target that lies under a fragment (gl_FragCoord, which only fragment
// stages have, is passed in).
vec2 targetCoord(vec4 fragCoord) { return fragCoord.xy / uWindowSize; }

// Where this pixel's ray enters the volume. A pixel that no front face covered but pass 1 did
// (its ray leaves the box) has the source inside the box, behind every front face: its ray
// starts at the source.
vec3 rayEntry(vec2 coord) {
    vec4 entry = texture(tEPT, coord);
    return entry.w == 0.0 ? entry.xyz : uEye.xyz;
}

// A pixel has a ray when pass 1 wrote a unit direction there; the clear colour and a ray of
// zero length carry none.
bool hasRay(vec4 direction) { return direction.w > 0.0 && dot(direction.xyz, direction.xyz) > 0.25; }

// Where this pixel's samples sit within a step, 0 to 1. The ray-step table holds steps of
// (0.95 + r / 327670) / m for a uniform r and the volume's largest side m, so its texels, tiled
// one per pixel, give back r / 32767. Different phases in neighbouring pixels turn the rings
// that a fixed sample comb prints on smooth surfaces into fine noise.
float stepPhase(vec4 fragCoord) {
    ivec2 tableSide = textureSize(tILS, 0);
    float stepLength = texelFetch(tILS, ivec2(fragCoord.xy) % tableSide, 0).r;
    ivec3 voxels = textureSize(tVDS, 0);
    float largestSide = float(max(voxels.x, max(voxels.y, voxels.z)));
    return clamp((stepLength * largestSide - 0.95) * 10.0, 0.0, 0.999);
}

// Physical length of one texture-space step along the ray relative to the box's largest side
// (uV1 holds the box size). A non-cubic box is thinner along some axes than its texture space
// suggests; for a cubic box the ratio is exactly 1.
float stepWeight(vec3 direction) {
    float largestSide = max(uV1.x, max(uV1.y, uV1.z));
    vec3 relative = uV1.xyz / largestSide;
    return length(direction * relative) / length(direction);
}

float sampleDistance(int k, float phase) { return uStart + (float(k) + phase) * uDelta; }

// One texel of the accumulated image, saturated to the film's range as an 8-bit target would
// hold it; outside the image, black.
float saturatedTexel(ivec2 texel) {
    if (any(lessThan(texel, ivec2(0))) || any(greaterThanEqual(texel, textureSize(tRES, 0)))) return 0.0;
    return clamp(texelFetch(tRES, texel, 0).r, 0.0, 1.0);
}

// The accumulated image at a point between texel centres: the four nearest texels, each
// saturated before they are interpolated. The float target holds sums far above 1 where the
// film is over-exposed; filtering first would let such a texel brighten its neighbours.
float saturatedBilinear(vec2 coord) {
    vec2 side = vec2(textureSize(tRES, 0));
    vec2 position = coord * side - 0.5;
    // Far outside the image (which also keeps huge values out of the integer conversion).
    if (any(lessThan(position, vec2(-1.0))) || any(greaterThan(position, side))) return 0.0;
    vec2 base = floor(position);
    vec2 weight = position - base;
    ivec2 texel = ivec2(base);
    float top = mix(saturatedTexel(texel), saturatedTexel(texel + ivec2(1, 0)), weight.x);
    float bottom = mix(saturatedTexel(texel + ivec2(0, 1)), saturatedTexel(texel + ivec2(1, 1)), weight.x);
    return mix(top, bottom, weight.y);
}

// The projective map from film coordinates to the accumulated image's coordinates: the
// homography that takes the unit square's corners (0, 0), (1, 0), (1, 1) and (0, 1) to the
// detector's projected corners uV1 to uV4, applied to (u, v, 1). The detector is a plane seen in
// perspective from the source, which no bilinear blend of its corners follows once it is tilted;
// untilted the corners are the square's own and the map is the identity.
mat3 filmToAccumulation() {
    vec2 p0 = uV1.xy, p1 = uV2.xy, p2 = uV3.xy, p3 = uV4.xy;
    vec2 across = p1 - p2, down = p3 - p2, skew = p0 - p1 + p2 - p3;
    float det = across.x * down.y - down.x * across.y;
    float g = (skew.x * down.y - down.x * skew.y) / det;
    float h = (across.x * skew.y - skew.x * across.y) / det;
    return mat3(vec3(p1 - p0 + g * p1, g), vec3(p3 - p0 + h * p3, h), vec3(p0, 1.0));
}

// The accumulated value that this film texel shows.
float filmExposure(vec2 filmCoord) {
    vec3 point = filmToAccumulation() * vec3(filmCoord, 1.0);
    return saturatedBilinear(point.xy / point.z);
}

// Opaque, so a saved radiograph has no transparent film.
vec4 tint(float value) { return vec4(value * uFilmColourCast.rgb, 1.0); }

@vertex volumeVS
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec3 inTexCoord;
out vec3 vTexCoord;
void main() {
    vTexCoord = inTexCoord;
    gl_Position = matWorldViewProj * vec4(inPosition, 1.0);
}

@vertex filmVS
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec2 inTexCoord;
out vec2 vFilmCoord;
void main() {
    vFilmCoord = inTexCoord;
    gl_Position = matWorldViewProj * vec4(inPosition, 1.0);
}

@fragment entryFS
in vec3 vTexCoord;
out vec4 outColour;
void main() { outColour = vec4(vTexCoord, 0.0); }

@fragment directionFS
in vec3 vTexCoord;
out vec4 outColour;
void main() {
    vec3 ray = vTexCoord - rayEntry(targetCoord(gl_FragCoord));
    float rayLength = length(ray);
    outColour = rayLength > 0.0 ? vec4(ray / rayLength, rayLength) : vec4(0.0);
}

// No discard in the marches: it would keep the rasteriser from rejecting terminated rays by
// their depth before shading them. A pixel without a ray adds 0, which neither blend notices.
@fragment sumFS
in vec3 vTexCoord;
out vec4 outColour;
void main() {
    vec2 coord = targetCoord(gl_FragCoord);
    vec4 direction = texture(tDIR, coord);
    float sum = 0.0;
    if (hasRay(direction)) {
        vec3 entry = rayEntry(coord);
        float phase = stepPhase(gl_FragCoord);
        for (int k = 0; k < 12; ++k) {
            float t = sampleDistance(k, phase);
            if (t <= direction.w) sum += texture(tVDS, entry + t * direction.xyz).r;
        }
        sum *= stepWeight(direction.xyz) * uIntensity;
    }
    outColour = vec4(sum, sum, sum, 0.0);
}

@fragment maximumFS
in vec3 vTexCoord;
out vec4 outColour;
void main() {
    vec2 coord = targetCoord(gl_FragCoord);
    vec4 direction = texture(tDIR, coord);
    float brightest = 0.0;
    if (hasRay(direction)) {
        vec3 entry = rayEntry(coord);
        float phase = stepPhase(gl_FragCoord);
        for (int k = 0; k < 8; ++k) {
            float t = sampleDistance(k, phase);
            if (t <= direction.w) brightest = max(brightest, texture(tVDS, entry + t * direction.xyz).r);
        }
        brightest *= uIntensity;
    }
    outColour = vec4(brightest, brightest, brightest, 0.0);
}

// A ray that ended before this pass's start gets the fan's depth, so the greater test of the
// later passes skips it; a ray that goes on leaves the depth alone.
@fragment terminationFS
in vec3 vTexCoord;
out vec4 outColour;
void main() {
    vec4 direction = texture(tDIR, targetCoord(gl_FragCoord));
    if (hasRay(direction) && direction.w >= uStart) discard;
    outColour = vec4(0.0);
}

@fragment filmFS
in vec2 vFilmCoord;
out vec4 outColour;
void main() { outColour = tint(filmExposure(vFilmCoord)); }

@fragment filmCurveFS
in vec2 vFilmCoord;
out vec4 outColour;
void main() {
    // Texel centres of the 256-entry curve, so 0 and 1 read its first and last entries.
    float curve = texture(tHD, vec2((filmExposure(vFilmCoord) * 255.0 + 0.5) / 256.0, 0.5)).r;
    outColour = tint(curve);
}

@technique drr
pass 0 volumeVS entryFS
pass 1 volumeVS directionFS
pass 2 volumeVS sumFS
pass 3 volumeVS terminationFS
pass 4 filmVS filmFS
pass 5 filmVS filmCurveFS
pass 6 volumeVS maximumFS
