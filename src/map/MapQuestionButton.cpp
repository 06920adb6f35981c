/*
 * Registers the component without any methods to bind by name.
 */
#include "map/MapQuestionButton.h"

WYR_NO_METHODS(MapQuestionButton)
