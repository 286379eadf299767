; code room_code arguments 0 locals arguments total __t i t p
    push.i.e 0
    conv.i.v
    pop.v.v $total$ [-7]
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
for_1:
    push.v $i$ [-7]
    push.i 300000
    conv.i.v
    set.v.v [256]
    bf endfor_3
    push.s "Item"
    conv.s.v
    push.v $i$ [-7]
    call.i string [1]
    add.v.v
    push.s ":"
    conv.s.v
    add.v.v
    push.v $i$ [-7]
    push.i.e 7
    conv.i.v
    mod.v.v
    call.i string [1]
    add.v.v
    pop.v.v $t$ [-7]
    push.v $t$ [-7]
    push.s ":"
    conv.s.v
    call.i string_pos [2]
    pop.v.v $p$ [-7]
    push.v $total$ [-7]
    push.v $p$ [-7]
    push.i.e 1
    conv.i.v
    sub.v.v
    push.i.e 1
    conv.i.v
    push.v $t$ [-7]
    call.i string_copy [3]
    call.i string_upper [1]
    call.i string_length [1]
    push.v $p$ [-7]
    add.v.v
    add.v.v
    pop.v.v $total$ [-7]
step_2:
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b for_1
endfor_3:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $total$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
