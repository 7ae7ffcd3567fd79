#include "platform/core/Log.h"

int main(int argc, char** argv) {
    ps::log::Info("propstorm");
    return 0;
}
