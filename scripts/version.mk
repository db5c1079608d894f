# The version of relevel, read from the project() line of CMakeLists.txt, where alone it
# is written; included by the Makefile and scripts/dos.mk.
RELEVEL_VERSION := $(shell sed -n 's/^project.relevel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
