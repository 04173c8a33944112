/* PCRE2's build settings for Pindrake: the defaults of Debian's build (configure with
   no options but the widths and the JIT), for both platforms. SUPPORT_JIT and
   PCRE2_CODE_UNIT_WIDTH come from third_party/CMakeLists.txt, per target. */
#ifndef PD_PCRE2_CONFIG_H
#define PD_PCRE2_CONFIG_H

#define SUPPORT_UNICODE 1
#define SUPPORT_PCRE2_8 1
#define SUPPORT_PCRE2_16 1
#define HAVE_MEMMOVE 1

#define LINK_SIZE 2
#define NEWLINE_DEFAULT 2 /* LF */
#define HEAP_LIMIT 20000000
#define MATCH_LIMIT 10000000
#define MATCH_LIMIT_DEPTH MATCH_LIMIT
#define MAX_NAME_COUNT 10000
#define MAX_NAME_SIZE 32
#define PARENS_NEST_LIMIT 250

#endif
