; code ksc_Script_scr_fib arguments 1 locals arguments
    push.v $argument0$ [-1]
    push.i.e 2
    conv.i.v
    set.v.v [256]
    bf endif_1
    push.v $argument0$ [-1]
    ret.v
endif_1:
    push.v $argument0$ [-1]
    push.i.e 1
    conv.i.v
    sub.v.v
    call.i scr_fib [1]
    push.v $argument0$ [-1]
    push.i.e 2
    conv.i.v
    sub.v.v
    call.i scr_fib [1]
    add.v.v
    ret.v
; end
; code room_code arguments 0 locals arguments __t r
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 30
    conv.i.v
    call.i scr_fib [1]
    pop.v.v $r$ [-7]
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
    push.v $r$ [-7]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
