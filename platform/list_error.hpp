// The platform list's error: an index outside an existing list (the sprite tree's children, the
// image catalogue's items).
#pragma once

#include <stdexcept>

class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
