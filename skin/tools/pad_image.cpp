// Build tool, run on the build machine: copies a file and pads it with zero bytes to an
// exact size. Fails, and so fails the build, when the file is already larger than that.
//
// Usage: pad_image INPUT OUTPUT SIZE
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pad_image INPUT OUTPUT SIZE\n");
        return 2;
    }
    const long wanted = std::strtol(argv[3], nullptr, 10);
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in || wanted <= 0) {
        std::fprintf(stderr, "pad_image: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
    if (bytes.size() > static_cast<std::size_t>(wanted)) {
        std::fprintf(stderr, "pad_image: %s is %zu bytes, larger than the %ld bytes it must fit in\n", argv[1],
                     bytes.size(), wanted);
        return 1;
    }
    bytes.resize(static_cast<std::size_t>(wanted), 0);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "pad_image: could not write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
