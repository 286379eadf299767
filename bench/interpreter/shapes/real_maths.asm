; code room_code arguments 0 locals arguments s k __t
    push.i.e 0
    conv.i.v
    pop.v.v $s$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $k$ [-7]
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i 3000000
    dup.i 0
    push.e 0
    set.i.i [0x200]
    bt endrepeat_3
repeat_1:
    push.v $k$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $k$ [-7]
    push.v $s$ [-7]
    push.v $k$ [-7]
    call.i sqrt [1]
    push.v $k$ [-7]
    call.i sin [1]
    mul.v.v
    push.v $k$ [-7]
    push.i.e 3
    conv.i.v
    div.v.v
    call.i floor [1]
    sub.v.v
    add.v.v
    pop.v.v $s$ [-7]
count_2:
    push.e 1
    sub.i.i
    dup.i 0
    conv.i.b
    bt repeat_1
endrepeat_3:
    popz.i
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
    push.v $s$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
