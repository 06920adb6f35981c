#include "core/ExtensionMethods.h"
