/*
 * Tells parameter kinds apart by first character; empty text is neither.
 */
#include "addon/swiaddon.h"

bool IsCommandParamType(std::u16string_view Text) { return !Text.empty() && Text[0] == u'$'; }

bool IsInterfaceParamType(std::u16string_view Text) { return !Text.empty() && Text[0] == u'&'; }
