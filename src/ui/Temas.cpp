#include "Temas.h"
