#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

namespace vux
{

/** A script string value. The machine's stack and variables hold references to these objects. */
class VXSRTString final : public PooledObject<VXSRTString>
{
public:
    VXSRTString() = default;
    explicit VXSRTString (const juce::String& initialText) : text (initialText) {}

    juce::String ToString() const override { return text; }

    /** The pool of every script string ("VXSRTString"), shared by all engines. */
    static AllocatorThreadSafe& getPool();

    /** The two process-wide strings "true" and "false": never released, never temporaries. */
    static VXSRTString& getTrueConstant();
    static VXSRTString& getFalseConstant();

    /** True for the two process-wide constants. */
    bool isPermanent() const noexcept { return permanent; }

    juce::String text;

protected:
    void destroyAndFree() noexcept override;

private:
    struct PermanentTag {};
    VXSRTString (PermanentTag, const char* constantText) : text (constantText), permanent (true) {}

    bool permanent = false;

    JUCE_DECLARE_NON_COPYABLE (VXSRTString)
};

/** The text of a string reference; an empty reference reads as the empty text. */
inline const juce::String& getText (const VXSRTString* s) noexcept
{
    static const juce::String empty;
    return s != nullptr ? s->text : empty;
}

} // namespace vux
