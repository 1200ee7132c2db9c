// The grammars' external scanners are compiled to call these in place of the C allocator (see
// add_grammar in the top CMakeLists.txt), so that what they allocate goes through the runtime's
// allocator, as the syntax trees do: it counts it against the parse's memory and, should
// malloc fail, serves it from its reserve instead of handing the scanner a null pointer.

#include <stddef.h>
#include <string.h>

extern void *(*ts_current_malloc)(size_t size);
extern void *(*ts_current_calloc)(size_t count, size_t size);
extern void *(*ts_current_realloc)(void *block, size_t size);
extern void (*ts_current_free)(void *block);

void *lanternmoth_grammar_malloc(size_t size) { return ts_current_malloc(size); }
void *lanternmoth_grammar_calloc(size_t count, size_t size) { return ts_current_calloc(count, size); }
void *lanternmoth_grammar_realloc(void *block, size_t size) { return ts_current_realloc(block, size); }
void lanternmoth_grammar_free(void *block) { ts_current_free(block); }
