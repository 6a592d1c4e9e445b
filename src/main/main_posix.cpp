#include "main/velmora_main.h"

int main(int argc, char** argv) {
  velmora::VelmoraMain(argc, argv);
}
