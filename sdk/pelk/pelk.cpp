#include "pelk.h"
