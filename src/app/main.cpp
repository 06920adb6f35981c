#include "platform/engine/log.h"

int main() {
    wyr::log::info("wyr");
    return 0;
}
