// A stand-in for the service console: writes the arguments it was started with, each followed by a NUL
// byte, into a file beside itself named after it with ".args", and ends. The file appears whole (it is
// written under another name first).
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 1;
    const std::string target = std::string(self, size_t(length)) + ".args";
    const std::string partial = target + ".part";
    FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return 1;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], file);
        std::fputc('\0', file);
    }
    if (std::fclose(file) != 0)
        return 1;
    return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
