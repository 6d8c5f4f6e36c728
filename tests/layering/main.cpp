// Linked with every core library whole (see CMakeLists.txt); the link itself is the check.
// Run, it makes sure no window library came in another way.
#include <cstdio>
#include <cstring>
#include <link.h>

int main() {
    int found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "Qt6Widgets") || std::strstr(name, "Qt6PrintSupport"))) {
                std::fprintf(stderr, "core program loaded %s\n", name);
                ++*static_cast<int*>(data);
            }
            return 0;
        },
        &found);
    return found == 0 ? 0 : 1;
}
