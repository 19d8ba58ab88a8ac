// The picture loading path as one call, shared by the libFuzzer target and the corpus replay:
// decode arbitrary bytes as a bitmap and as a JPEG, and prepare whatever decodes into patterns.
#pragma once

#include <cstdint>
#include <span>

namespace fuzzing {

// Returns how many of the two decoders accepted the bytes. Bad input must end in an error the
// image list reports (std::runtime_error); anything else (a crash, a sanitizer report, another
// exception) is a finding.
int LoadPictureBytes(std::span<const std::uint8_t> data);

}  // namespace fuzzing
