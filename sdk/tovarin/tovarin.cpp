#include "tovarin.h"
