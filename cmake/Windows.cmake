# The Windows console edition's build: a static runtime.

# The whole runtime (libstdc++, libgcc, winpthread) linked into every program, so
# that qolt.exe and the tests need no DLL beside them.
add_link_options(-static)
