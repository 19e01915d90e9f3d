// Resource ids of the program.
#pragma once

#define IDI_VARNHOLT 1
