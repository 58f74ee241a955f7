/* The library's header and its records must stay usable from C: this unit is compiled as C. */
#include <string.h>

#include "setwerk.h"

int SetwerkHeaderUsableFromC(void)
{
    _CONF_MODIFY_PSW change;
    memset(&change, 0, sizeof(change));
    return (int)sizeof(change) + (int)Setwerk_NetServiceSize(2) + (int)(Setwerk_SearchCommand(1) & 1);
}
