#include "partola.h"
