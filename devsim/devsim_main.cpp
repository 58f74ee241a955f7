// halvex-devsim: hosts simulated devices for the demo site and for tests.
#include <cstdio>

int main()
{
    std::printf("halvex-devsim: no simulated devices yet\n");
    return 0;
}
