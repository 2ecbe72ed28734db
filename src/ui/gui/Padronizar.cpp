#include "Padronizar.h"
