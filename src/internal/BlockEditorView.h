#pragma once

namespace vux
{

/** What a built-in block tells its open editor. The editors live with the user interface;
    a block knows them only through this, and only on the message thread (the block posts
    each call there, see InternalPlugin).
*/
class BlockEditorView
{
public:
    virtual ~BlockEditorView() = default;

    /** The block's settings changed as a whole (a state restored, a setting made elsewhere). */
    virtual void blockChanged() {}

    /** One of the block's parameters took this value. */
    virtual void parameterChanged (int /*index*/, float /*value*/) {}

    /** The name of one of the block's channels changed. */
    virtual void channelNameChanged (int /*channel*/) {}
};

} // namespace vux
