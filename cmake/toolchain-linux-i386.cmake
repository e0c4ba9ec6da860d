# 32-bit x86 Linux programs (g++ -m32). Debian's g++-multilib brings their 32-bit libraries
# and loader, where qemu-i386 finds them too when the kernel runs no 32-bit programs. Linked
# dynamically: the module tests load libraries, which a static program cannot do cleanly
# (the linker warns that it needs glibc's own shared libraries at run time).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
