#include "setwerk.h"
