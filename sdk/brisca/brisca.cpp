#include "brisca.h"
