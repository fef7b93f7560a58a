// Framework objects ended as a scope's end or an enclosing object ends them: their
// destructors run, and no Free.
#pragma once

#include "platform/core/object.h"

#include <string>
#include <vector>

namespace testsupport {

// Ends Obj, made with new, as if it had been an automatic object.
void EndAsAScopeWould(TObject* Obj);

// Every registered class whose factory makes an object with a nil owner: a component
// put in an owner and watched by a partner, a control parented on a shown form, a form
// shown; each ended as a scope ends one and checked to have left its owner, partner and
// parent as Free leaves them, the form then repainted. NeedOwner names the classes whose
// objects only their owner makes (a nil owner is no owner of theirs). Answers the classes
// so ended.
std::vector<std::string> EndEveryRegisteredClassAsAScopeWould(const std::vector<std::string>& NeedOwner = {});

}  // namespace testsupport
