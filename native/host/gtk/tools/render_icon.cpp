// Build tool: renders the application's vector icon into one square PNG.
// Usage: render_icon <icon.svg> <size> <out.png>
#include <cstdio>
#include <cstdlib>

#include <gdk-pixbuf/gdk-pixbuf.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon.svg> <size> <out.png>\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[2]);
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
    if (!icon || !gdk_pixbuf_save(icon, argv[3], "png", &error, nullptr)) {
        std::fprintf(stderr, "render_icon: %s\n", error ? error->message : "failed");
        if (error) g_error_free(error);
        if (icon) g_object_unref(icon);
        return 1;
    }
    g_object_unref(icon);
    return 0;
}
