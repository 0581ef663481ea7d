// The text form of an effect (".fx"): sections opened by lines that start with '@'.
//   @parameters                 GLSL declarations shared by every stage; each
//                               `uniform TYPE NAME;` line is an effect parameter
//   @sampler NAME filter=linear|point address=clamp|border|wrap
//   @common                     GLSL helpers shared by every stage
//   @vertex NAME / @fragment NAME   one stage, GLSL with its own void main()
//   @technique NAME             followed by lines `pass INDEX VERTEX_STAGE FRAGMENT_STAGE`
// Text before the first section is a comment. Techniques keep their file order.
#pragma once

#include "gpu/EffectContainer.h"

#include <string>

namespace fxbuild {

// false with a message naming the line when the source breaks the format.
bool parseEffectSource(const std::string& text, kxgpu::EffectContainer* effect, std::string* error);

}  // namespace fxbuild
