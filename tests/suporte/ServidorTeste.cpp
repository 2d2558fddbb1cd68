#include "ServidorTeste.h"
