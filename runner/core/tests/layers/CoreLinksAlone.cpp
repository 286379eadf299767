// Linked with every object of the execution core and nothing else of ours: that it links at all is
// the check (see CMakeLists.txt); run, it only says so.
#include <cstdio>

int main() {
    std::puts("the execution core links on its own");
    return 0;
}
