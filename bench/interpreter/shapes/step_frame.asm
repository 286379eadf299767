; code mover_create arguments 0 locals arguments
    push.i.e 1
    conv.i.v
    pop.v.v $d$ [-1]
; end
; code mover_step arguments 0 locals arguments
    push.v $x$ [-1]
    push.v $d$ [-1]
    add.v.v
    pop.v.v $x$ [-1]
    push.v $d$ [-1]
    neg.v.v
    pop.v.v $d$ [-1]
; end
; code clock_create arguments 0 locals arguments
    push.i.e 0
    conv.i.v
    pop.v.v $frames$ [-1]
    push.i.e 0
    conv.i.v
    pop.v.v $t$ [-1]
; end
; code clock_begin_step arguments 0 locals arguments
    push.v $frames$ [-1]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $frames$ [-1]
    push.v $frames$ [-1]
    push.i.e 10
    conv.i.v
    set.v.v [768]
    bf endif_1
    call.i get_timer [0]
    pop.v.v $t$ [-1]
endif_1:
    push.v $frames$ [-1]
    push.i.e 110
    conv.i.v
    set.v.v [768]
    bf endif_2
    push.s "@ "
    conv.s.v
    call.i get_timer [0]
    push.v $t$ [-1]
    sub.v.v
    push.i.e 100
    conv.i.v
    div.v.v
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
    push.v $room$ [-1]
    push.v $room_last$ [-1]
    set.v.v [768]
    bf else_4
    call.i game_end [0]
    popz.v
    b endif_3
else_4:
    call.i room_goto_next [0]
    popz.v
endif_3:
endif_2:
; end
