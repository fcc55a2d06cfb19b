// libvips start-up, ownership of its objects and its error text.
#pragma once

#include <vips/vips.h>

#include <memory>
#include <string>

#include "common/result.hpp"

namespace qv::bridge::image {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using VipsImagePtr = GObjectPtr<VipsImage>;

// Starts libvips once per process, from any thread. The operation cache is
// switched off: loads go through descriptor paths that are reused, and a
// cached result could belong to another file.
Result<void> ensure_vips_started();

// The library's pending error text (cleared by this call), on one line.
std::string take_vips_error();

// Runs a libvips operation that makes one image: operation(&out) answers 0 on
// success, as the library's calls do.
template <class Operation>
Result<VipsImagePtr> vips_output(Operation&& operation) {
    VipsImage* out = nullptr;
    if (operation(&out) != 0) {
        if (out) g_object_unref(out);
        return fail(take_vips_error());
    }
    return VipsImagePtr(out);
}

// Another owner of an image.
inline VipsImagePtr share(VipsImage* image) {
    g_object_ref(image);
    return VipsImagePtr(image);
}

}  // namespace qv::bridge::image
